import QtQuick
import Pellmar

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
