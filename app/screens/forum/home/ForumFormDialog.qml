import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A forum's name and description: the Create Forum and the Edit Forum dialogs. It closes only
// through its actions; the owner decides what Confirm does and shows nameError when it refuses.
Dialog {
    id: dialog
    objectName: "forumFormDialog"
    property string nameLabel
    property string nameHint
    property string descriptionLabel
    property string descriptionHint
    property string cancelLabel
    property string confirmLabel
    property string nameError
    property bool busy: false
    property alias name: nameField.text
    property alias description: descriptionField.text
    signal confirmed(string name, string description)
    signal edited(string name, string description)

    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(480, parent ? parent.width - 80 : 480)

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: AppTheme.spaceXxl
        bottomPadding: 0
        font.pixelSize: AppTheme.typeTitle
        color: AppTheme.colors.onSurface
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceM
        TextField {
            id: nameField
            objectName: "forumFormName"
            Layout.fillWidth: true
            Accessible.name: placeholderText
            placeholderText: dialog.nameLabel
            onTextEdited: dialog.edited(nameField.text, descriptionField.text)
        }
        Label {
            objectName: "forumFormNameError"
            visible: dialog.nameError !== ""
            text: dialog.nameError
            textFormat: Text.PlainText
            color: AppTheme.colors.error
            font.pixelSize: AppTheme.typeSmall
        }
        Label { text: dialog.descriptionLabel; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
        TextArea {
            id: descriptionField
            objectName: "forumFormDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(implicitHeight, 3 * font.pixelSize * 1.6)
            Accessible.name: placeholderText
            placeholderText: dialog.descriptionHint !== "" ? dialog.descriptionHint : dialog.descriptionLabel
            wrapMode: TextEdit.Wrap
            onTextChanged: if (activeFocus) dialog.edited(nameField.text, descriptionField.text)
        }
    }

    footer: DialogButtonBox {
        background: null
        AppButton {
            objectName: "forumFormCancel"
            text: dialog.cancelLabel
            enabled: !dialog.busy
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "forumFormConfirm"
            kind: "filled"
            enabled: !dialog.busy
            text: dialog.busy ? "" : dialog.confirmLabel
            onClicked: dialog.confirmed(nameField.text, descriptionField.text)
            BusyIndicator { anchors.centerIn: parent; visible: dialog.busy; running: visible; implicitWidth: 20; implicitHeight: 20 }
        }
    }
}
