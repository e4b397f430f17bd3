import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// Hands the app theme to every control below it: Material colours, the UI font and the page colour.
Pane {
    id: scope
    objectName: "themeScope"
    padding: 0
    font.family: AppTheme.fontFamily
    // Material's buttons would shout in capitals; the app's never do, popups opened below included.
    font.capitalization: Font.MixedCase

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    Material.foreground: AppTheme.colors.onSurface

    background: Rectangle {
        color: AppTheme.current.pageBackground
        Behavior on color { ColorAnimation { duration: AppTheme.animationsEnabled ? AppTheme.colorAnimationMs : 0 } }
    }
}
