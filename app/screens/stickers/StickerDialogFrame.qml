import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// The frame of the sticker dialogs: modal, centred, themed (popups sit in the overlay).
Dialog {
    modal: true
    anchors.centerIn: parent
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(440, parent ? parent.width - 80 : 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
}
