import QtQuick

// Stands in for a view whose build failed; shows no details of the error.
Rectangle {
    objectName: "renderFailedView"
    color: Qt.rgba(27 / 255, 27 / 255, 31 / 255, 1)
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u26A0"
            font.pixelSize: 32
            color: Qt.rgba(180 / 255, 178 / 255, 169 / 255, 1)
        }
        Text {
            objectName: "renderFailedText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "PM Client Rendering failed."
            font.pixelSize: 13
            color: Qt.rgba(211 / 255, 209 / 255, 199 / 255, 1)
        }
    }
}
