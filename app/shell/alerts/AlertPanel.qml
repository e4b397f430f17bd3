import QtQuick
import Pellmar.shell
import Pellmar.shell.theme

// One open alert: the card in an overlay panel. Created by Alerts (AlertService).
EscapeOverlayPanel {
    id: panel
    objectName: "alertPanel"

    property int tone: Alerts.Info
    property string icon
    property string title
    property string message
    property bool selectableMessage: false
    property Component content
    property var actions: []

    barrierColor: Qt.rgba(0, 0, 0, 138 / 255)

    // The title bar above the panel is dimmed with the rest of the window but keeps its clicks and
    // drags: this strip takes no input.
    Rectangle {
        objectName: "alertTitleBarScrim"
        width: parent.width
        height: panel.topInset
        color: panel.barrierColor
        opacity: panel.closing ? 0 : 1
        Behavior on opacity { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 150 } }
        NumberAnimation on opacity { from: 0; to: 1; duration: AppTheme.animationsEnabled ? 150 : 0 }
    }
    builder: Component {
        AlertCard {
            tone: panel.tone
            icon: panel.icon
            title: panel.title
            message: panel.message
            selectableMessage: panel.selectableMessage
            content: panel.content
            actions: panel.actions
        }
    }
}
