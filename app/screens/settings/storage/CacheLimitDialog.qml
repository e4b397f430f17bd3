import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The file cache's size limit, typed in MiB; 0 turns the limit off. The page closes it once the
// limit is stored.
Dialog {
    id: dialog
    objectName: "cacheLimitDialog"
    property StoragePageState storage
    property string initialText
    readonly property var texts: storage ? storage.texts : ({})
    property bool refused: false

    function confirm() {
        refused = !storage.saveCacheLimit(field.text)
    }

    anchors.centerIn: parent
    modal: true
    title: texts.setLimit ?? ""
    width: Math.min(400, parent ? parent.width - 80 : 400)
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        field.text = initialText
        refused = false
    }
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        Label { text: dialog.texts.limitLabel ?? ""; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        TextField {
            id: field
            objectName: "cacheLimitField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.confirm()
            onTextEdited: dialog.refused = false
        }
        Label {
            objectName: "cacheLimitHint"
            visible: !dialog.refused
            text: dialog.texts.limitHint ?? ""
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            objectName: "cacheLimitError"
            visible: dialog.refused
            text: dialog.storage ? dialog.storage.limitError : ""
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.error
        }
    }
    footer: DialogButtonBox {
        AppButton {
            objectName: "cacheLimitCancel"
            kind: "text"
            text: dialog.texts.cancel ?? ""
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "cacheLimitConfirm"
            kind: "text"
            text: dialog.texts.ok ?? ""
            onClicked: dialog.confirm()
        }
    }
}
