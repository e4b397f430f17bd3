import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A round call button: the icon in its colour over a disc of that colour, the label below.
Column {
    id: button
    property string icon
    property string label
    property color color: "white"
    property var toggled: undefined
    signal pressed()

    spacing: AppTheme.spaceXs
    RoundButton {
        id: round
        objectName: button.objectName + "Round"
        anchors.horizontalCenter: parent.horizontalCenter
        width: AppTheme.icon4xl
        height: AppTheme.icon4xl
        Accessible.name: button.label
        Accessible.checkable: button.toggled !== undefined
        Accessible.checked: button.toggled === true
        ToolTip.visible: hovered
        ToolTip.text: button.label
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(button.color.r, button.color.g, button.color.b, 0.35)
            Behavior on color { enabled: AppTheme.animationsEnabled; ColorAnimation { duration: 200 } }
        }
        contentItem: IconGlyph {
            text: button.icon
            color: button.color
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: button.pressed()
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.label
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: AppTheme.typeSmall
    }
}
