import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// Who is typing, after the three typing dots; nothing while nobody is.
RowLayout {
    id: line
    objectName: "typingIndicator"
    property string text: ""
    spacing: AppTheme.spaceXs
    visible: text !== ""
    TypingDots { }
    Label {
        objectName: "typingText"
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.onSurfaceVariant
    }
}
