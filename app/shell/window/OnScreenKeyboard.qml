import QtQuick
import QtQuick.VirtualKeyboard
import QtQuick.VirtualKeyboard.Settings
import Pellmar.shell

// The on-screen keyboard along the bottom of the window. Loaded by ShellFrame only when a text
// field first wants it; its own hide key, Escape or a tap elsewhere put it away.
InputPanel {
    id: panel
    objectName: "onScreenKeyboard"
    Component.onCompleted: {
        const locales = OnScreenKeyboardPolicy.activeLocales()
        if (locales.length > 0)
            VirtualKeyboardSettings.activeLocales = locales
    }
}
