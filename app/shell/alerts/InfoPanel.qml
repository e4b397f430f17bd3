import QtQuick
import Pellmar.shell

// An info-toned alert card without a message, for panels that look like an alert (the connecting panel).
AlertCard {
    objectName: "infoPanel"
    tone: Alerts.Info
    message: ""
    selectableMessage: false
}
