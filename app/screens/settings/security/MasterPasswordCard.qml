import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.services
import Pellmar.views
import Pellmar.screens.settings

// The security settings' master password card: set or change it, and turn it off while one is set.
ColumnLayout {
    id: card
    objectName: "masterPasswordCard"
    property string icon
    readonly property bool hasPassword: AppLockService.hasPassword
    spacing: AppTheme.spaceS

    SecuritySettingsActions {
        id: actions
        onDisableDialogRequested: {
            dialog.mode = 2
            dialog.open()
        }
    }

    SettingRow {
        Layout.fillWidth: true
        icon: card.icon
        title: actions.texts.masterTitle
        description: actions.texts.masterLine
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    RowLayout {
        spacing: AppTheme.spaceS
        Layout.fillWidth: true
        AppButton {
            objectName: "masterPasswordSetOrChange"
            text: card.hasPassword ? actions.texts.change : actions.texts.set
            kind: "filled"
            onClicked: {
                // The answer belongs to the state this tap saw.
                dialog.hadPassword = card.hasPassword
                dialog.mode = card.hasPassword ? 1 : 0
                dialog.open()
            }
        }
        AppButton {
            objectName: "masterPasswordDisable"
            visible: card.hasPassword
            text: actions.texts.disable
            kind: "text"
            onClicked: actions.confirmDisable()
        }
        Item { Layout.fillWidth: true }
    }

    MasterPasswordDialog {
        id: dialog
        property bool hadPassword: false
        parent: Overlay.overlay
        onSubmitted: (result) => {
            if (mode === 2)
                actions.applyDisable(result)
            else
                actions.applySetOrChange(hadPassword, result)
        }
    }
}
