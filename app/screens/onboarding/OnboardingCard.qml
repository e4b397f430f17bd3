import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// The raised card the first screens group their rows in.
Pane {
    padding: AppTheme.spaceXl
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor
        border.color: AppTheme.colors.outlineVariant
    }
}
