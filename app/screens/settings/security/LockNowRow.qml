import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.screens.settings

// Locks the app at once; only while a master password is set.
ItemDelegate {
    id: row
    objectName: "lockNowRow"
    property string rowIcon
    enabled: AppLockService.hasPassword
    padding: 0
    onClicked: actions.lockNow()

    SecuritySettingsActions { id: actions }

    contentItem: SettingRow {
        opacity: row.enabled ? 1 : 0.5
        icon: row.rowIcon
        title: actions.texts.lockTitle
        description: actions.texts.lockLine
    }
}
