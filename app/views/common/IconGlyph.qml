import QtQuick
import Pellmar.shell.theme

// One glyph of the Material Icons font.
Text {
    property real size: AppTheme.iconM
    font.family: MaterialIcons.family
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
