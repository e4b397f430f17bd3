import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// A drop-down in the app's theme. Its menu sits in the window's overlay, outside every theme scope,
// where the style would draw it as a white box in any theme: the menu gets the theme's colours here.
ComboBox {
    id: control
    Accessible.role: Accessible.ComboBox
    Accessible.name: displayText

    popup.background: Rectangle {
        objectName: "comboBoxMenuBackground"
        radius: AppTheme.menuRadius
        color: AppTheme.current.raisedSurface
        border.color: AppTheme.colors.outlineVariant
    }
    popup.Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    popup.Material.foreground: AppTheme.colors.onSurface
    popup.Material.background: AppTheme.current.raisedSurface
    popup.font.family: AppTheme.fontFamily
}
