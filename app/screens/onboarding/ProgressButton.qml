import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.views

// A filled button that shows a small progress ring in place of its text while busy.
AppButton {
    id: control
    property bool busy: false
    kind: "filled"

    contentItem: Item {
        implicitWidth: control.busy ? 18 : label.implicitWidth
        implicitHeight: Math.max(18, label.implicitHeight)
        Label {
            id: label
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.inkColor
            opacity: control.enabled ? 1 : 0.38
        }
        BusyIndicator {
            objectName: "progressButtonBusy"
            anchors.centerIn: parent
            visible: control.busy
            running: visible
            width: 18
            height: 18
            padding: 0
            Material.accent: control.inkColor
        }
    }
}
