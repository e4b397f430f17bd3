import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.screens.settings

// Locks the app at once; without a master password it says how to set one.
ItemDelegate {
    id: row
    objectName: "lockNowRow"
    property string rowIcon
    readonly property bool lockSet: AppLockService.hasPassword
    padding: 0
    onClicked: actions.lockNow()

    SecuritySettingsActions { id: actions }

    contentItem: SettingRow {
        opacity: row.lockSet ? 1 : 0.5
        icon: row.rowIcon
        title: actions.texts.lockTitle
        description: actions.texts.lockLine
    }
}
