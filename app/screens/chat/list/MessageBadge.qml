import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// "Pinned" or "Essence" above a message: a small icon and the word in one colour.
Row {
    id: badge
    objectName: "messageBadge"
    property string icon
    property alias text: label.text
    property color color
    spacing: AppTheme.spaceXs
    IconGlyph {
        anchors.verticalCenter: parent.verticalCenter
        text: badge.icon
        size: 12
        color: badge.color
    }
    Label {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 11
        color: badge.color
    }
}
