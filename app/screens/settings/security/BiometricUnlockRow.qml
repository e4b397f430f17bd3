import QtQuick
import QtQuick.Controls
import Pellmar.services
import Pellmar.screens.settings

// The biometric switch: there only while a master password is set; it shows the app lock's flag.
SettingRow {
    id: row
    objectName: "biometricUnlockRow"
    visible: AppLockService.hasPassword
    title: actions.texts.biometricTitle
    description: actions.texts.biometricLine

    SecuritySettingsActions { id: actions }

    Switch {
        objectName: "biometricUnlockSwitch"
        checked: AppLockService.biometricEnabled
        onToggled: {
            const wanted = checked
            // Back to the service's flag: it moves only when the service says so.
            checked = Qt.binding(() => AppLockService.biometricEnabled)
            actions.toggleBiometricUnlock(wanted)
        }
    }
}
