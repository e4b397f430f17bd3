import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.screens.auth

// The optional server key of the server editor: checked as it is typed, its fingerprint shown
// while it is a valid key.
ColumnLayout {
    id: field
    required property ServerListState listState
    property alias text: area.text
    readonly property bool blank: area.text.trim() === ""
    readonly property string error: listState.keyError(area.text)
    readonly property bool valid: error === ""
    readonly property string fingerprint: blank || !valid ? "" : listState.keyFingerprint(area.text)
    spacing: AppTheme.spaceXs

    Label {
        text: field.listState.texts.keyLabel
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(area.implicitHeight, 3 * 18 + 16), 6 * 18 + 16)
        TextArea {
            id: area
            objectName: "rsaKeyField"
            font.family: "monospace"
            font.pixelSize: AppTheme.typeSmall
            wrapMode: TextEdit.WrapAnywhere
            Accessible.name: placeholderText
            placeholderText: "-----BEGIN PUBLIC KEY-----"
        }
    }
    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.typeSmall
        text: field.listState.texts.keyHelp
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    Label {
        objectName: "rsaKeyError"
        visible: !field.valid
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: AppTheme.typeSmall
        text: field.error
        textFormat: Text.PlainText
        color: AppTheme.colors.error
    }
    KeyFingerprintRow {
        objectName: "rsaKeyFingerprint"
        visible: field.fingerprint !== ""
        Layout.fillWidth: true
        label: field.listState.texts.keySha + ":"
        fingerprint: field.fingerprint
    }
}
