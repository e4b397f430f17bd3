import QtQuick

// The one corner shape of bubbles and bars: all four corners share the radius (bubbles 16, the
// hover bar 20).
Rectangle {
    property real cornerRadius: 16
    radius: cornerRadius
}
