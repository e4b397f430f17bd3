import QtQuick
import QtQuick.Controls
import Pellmar.views

// The bottom-sheet frame of showResponsiveSheet on narrow windows: full width, at most 80 % of
// the window's height.
AppBottomSheet {
    objectName: "forumNotificationsBottomSheet"
    height: Math.min((parent ? parent.height : 600) * 0.8, implicitContentHeight + topPadding + bottomPadding)
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }
}
