import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The size up to which files preview by themselves, typed in MiB.
Dialog {
    id: dialog
    objectName: "customPreviewSizeDialog"
    property AppSettingsState settings
    property bool refused: false

    function openWith(current) {
        field.text = String(current)
        refused = false
        open()
    }
    function confirm() {
        if (settings.enterCustomPreviewSize(field.text))
            close()
        else
            refused = true
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: settings ? settings.texts.previewCustom : ""
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        RowLayout {
            spacing: AppTheme.spaceS
            TextField {
                id: field
                objectName: "customPreviewSizeField"
                Layout.preferredWidth: 160
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                onAccepted: dialog.confirm()
                onTextEdited: dialog.refused = false
            }
            Label { text: "MiB"; color: AppTheme.colors.onSurfaceVariant }
        }
        Label {
            objectName: "customPreviewSizeError"
            visible: dialog.refused
            text: dialog.settings ? dialog.settings.texts.previewSizeInvalid : ""
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.error
        }
    }
    footer: DialogButtonBox {
        AppButton {
            kind: "text"
            text: dialog.settings ? dialog.settings.texts.cancel : ""
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "customPreviewSizeConfirm"
            kind: "text"
            text: dialog.settings ? dialog.settings.texts.confirm : ""
            onClicked: dialog.confirm()
        }
    }
}
