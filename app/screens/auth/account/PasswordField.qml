import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A password field with a lock glyph in front, an eye button that shows or hides its own text,
// and its check's message under it.
ColumnLayout {
    id: field
    property alias text: input.text
    property string label
    property string error
    property bool hidden: true
    property alias input: input
    signal edited(string text)
    spacing: 2

    TextField {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        Accessible.name: placeholderText
        placeholderText: field.label
        leftPadding: 40
        rightPadding: 44
        echoMode: field.hidden ? TextInput.Password : TextInput.Normal
        onTextEdited: field.edited(text)
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: MaterialIcons.lock
            textFormat: Text.PlainText
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            color: AppTheme.colors.onSurfaceVariant
        }
        ToolButton {
            objectName: field.objectName + "Eye"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: field.hidden ? MaterialIcons.visibilityOff : MaterialIcons.visibility
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            onClicked: field.hidden = !field.hidden
        }
    }
    Label {
        objectName: field.objectName + "Error"
        Layout.fillWidth: true
        visible: text !== ""
        text: field.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.error
    }
}
