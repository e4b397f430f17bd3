import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme

// Popups (menus, drop-downs, dialogs, tooltips, sheets) sit in the window's overlay, outside every
// theme scope, and take their style from the window itself: the window gets the app's theme here,
// before the first page is made, so no popup is left in the style's default white.
QtObject {
    id: binder
    // The view itself (a QQuickView is no QML Window, so it is held as an object).
    required property QtObject window

    readonly property list<QtObject> bindings: [
        Binding { target: binder.window; property: "Material.theme"; value: AppTheme.dark ? Material.Dark : Material.Light },
        Binding { target: binder.window; property: "Material.primary"; value: AppTheme.colors.primary },
        Binding { target: binder.window; property: "Material.accent"; value: AppTheme.colors.primary },
        Binding { target: binder.window; property: "Material.background"; value: AppTheme.current.raisedSurface },
        Binding { target: binder.window; property: "Material.foreground"; value: AppTheme.colors.onSurface }
    ]
}
