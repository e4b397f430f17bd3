import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One destination of the rail or bar: icon with its badge, and the label.
ItemDelegate {
    id: item
    required property var modelData
    required property int index
    readonly property var entry: modelData
    property bool selected: false
    height: 64
    highlighted: selected

    contentItem: Column {
        spacing: 2
        Item {
            width: parent.width
            height: 26
            Label {
                id: glyph
                anchors.centerIn: parent
                text: item.selected ? item.entry.selectedIcon : item.entry.icon
                font.family: "Material Icons"
                font.pixelSize: 24
                color: item.selected ? Material.accentColor : Material.foreground
            }
            Rectangle {
                objectName: "badge"
                visible: item.entry.badge !== ""
                anchors.left: glyph.right
                anchors.leftMargin: -6
                anchors.top: glyph.top
                anchors.topMargin: -4
                radius: height / 2
                height: 16
                width: Math.max(16, badgeLabel.implicitWidth + 8)
                color: Material.color(Material.Red)
                Label {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: item.entry.badge
                    font.pointSize: 10
                    color: "white"
                }
            }
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: item.entry.label
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
