import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellmar.shell.theme
import Pellmar.views

// One destination of the rail or bar: icon with its badge, and the label, which wraps rather
// than being cut.
ItemDelegate {
    id: item
    // The row's roles: path, label, icon, selectedIcon, badge.
    required property var model
    required property int index
    readonly property var entry: model
    property bool selected: false
    highlighted: selected
    // Its label is drawn inside the content; a screen reader gets it here.
    Accessible.role: Accessible.PageTab
    Accessible.name: item.entry.label
    leftPadding: AppTheme.spaceXs
    rightPadding: AppTheme.spaceXs
    topPadding: AppTheme.spaceS
    bottomPadding: AppTheme.spaceS
    implicitHeight: Math.max(64, topPadding + bottomPadding + column.implicitHeight)

    contentItem: Column {
        id: column
        spacing: AppTheme.spaceXxs
        Item {
            width: parent.width
            height: 26
            IconGlyph {
                id: glyph
                anchors.centerIn: parent
                text: item.selected ? item.entry.selectedIcon : item.entry.icon
                size: AppTheme.iconM
                color: item.selected ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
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
                color: AppTheme.colors.error
                Label {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: item.entry.badge
                    textFormat: Text.PlainText
                    font.pointSize: 10
                    color: AppTheme.colors.onError
                }
            }
        }
        Label {
            objectName: "destinationLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: item.entry.label
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            wrapMode: Text.Wrap
            color: item.selected ? AppTheme.colors.primary : AppTheme.colors.onSurface
        }
    }
}
