import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// For destructive actions: keep pressing for 1.5 s; the bar shows the progress.
Rectangle {
    id: button
    objectName: "holdToConfirmButton"
    property string label
    property string icon: MaterialIcons.deleteForever
    signal confirmed()
    readonly property alias progress: holdState.progress

    implicitWidth: row.implicitWidth + 48
    implicitHeight: 48
    radius: AppTheme.buttonRadius
    clip: true
    readonly property color danger: AppTheme.colors.error
    color: Qt.rgba(danger.r, danger.g, danger.b, 0.06)
    border.width: 1
    border.color: Qt.rgba(danger.r, danger.g, danger.b, 0.55)

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: holdState.activate()

    HoldToConfirmState {
        id: holdState
        onConfirmed: button.confirmed()
    }

    Rectangle {
        objectName: "holdProgressBar"
        visible: holdState.progress > 0
        enabled: false
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * holdState.progress
        radius: button.radius
        color: Qt.rgba(button.danger.r, button.danger.g, button.danger.b, 0.28)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.spaceS
        IconGlyph {
            size: AppTheme.iconXxs
            anchors.verticalCenter: parent.verticalCenter
            text: button.icon
            color: button.danger
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBody
            font.weight: Font.DemiBold
            color: button.danger
        }
    }
    MouseArea {
        objectName: "holdArea"
        anchors.fill: parent
        hoverEnabled: false
        onPressed: holdState.press()
        onReleased: holdState.release()
        onCanceled: holdState.release()
        onExited: holdState.release()
    }
}
