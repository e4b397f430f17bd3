import QtQuick
import Pellmar.shell

// The root frame's overlay for alerts; it takes no input itself, only its panels do.
Item {
    id: layer
    objectName: "alertLayer"
    anchors.fill: parent
    z: 1000
    Component.onCompleted: Alerts.attachLayer(layer)
    Component.onDestruction: Alerts.detachLayer(layer)
}
