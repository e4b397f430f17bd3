import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A bar button whose icon gives way to a small progress indicator while its work runs.
ToolButton {
    id: button
    property string glyph: MaterialIcons.refresh
    property bool busy: false
    property string tip

    enabled: !busy
    ToolTip.visible: hovered && tip !== ""
    Accessible.name: ToolTip.text
    ToolTip.text: tip
    contentItem: Item {
        implicitWidth: AppTheme.iconM
        implicitHeight: AppTheme.iconM
        IconGlyph {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.glyph
            color: button.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline
        }
        BusyIndicator {
            objectName: "busyToolIndicator"
            anchors.centerIn: parent
            width: AppTheme.iconXs
            height: AppTheme.iconXs
            visible: button.busy
            running: visible
        }
    }
}
