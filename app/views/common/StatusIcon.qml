import QtQuick
import Pellmar.shell.theme

// The two-state network icon: available in the primary colour, unavailable in the error colour.
IconGlyph {
    objectName: "statusIcon"
    property bool active
    text: active ? MaterialIcons.wifi : MaterialIcons.wifiOff
    color: active ? AppTheme.colors.primary : AppTheme.colors.error
}
