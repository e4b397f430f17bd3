import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A small count badge; nothing while its text is empty.
Rectangle {
    id: badge
    property alias text: label.text
    visible: label.text !== ""
    implicitHeight: 16
    implicitWidth: Math.max(16, label.implicitWidth + 6)
    radius: 8
    color: AppTheme.colors.error
    Label {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 9
        font.weight: Font.Bold
        color: AppTheme.colors.onError
    }
}
