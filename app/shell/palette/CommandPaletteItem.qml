import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One result row of the command palette: the entry's icon in a round badge, its title and, when
// it has one, its subtitle, each on one line. The selected row is highlighted; a tap runs
// `tapped`, the pointer entering it `hovered`, so keyboard and mouse move one highlight.
ItemDelegate {
    id: item
    objectName: "commandPaletteItem"
    // {icon, title, subtitle}
    property var entry: ({})
    property bool selected: false
    signal tapped()
    signal hoverEntered()
    readonly property bool hasSubtitle: typeof entry.subtitle === "string" && entry.subtitle.length > 0

    hoverEnabled: true
    topPadding: AppTheme.spaceXs
    bottomPadding: AppTheme.spaceXs
    leftPadding: AppTheme.spaceL
    rightPadding: AppTheme.spaceL
    background: Rectangle {
        objectName: "commandPaletteItemBackground"
        color: item.selected ? AppTheme.colors.surfaceContainerHighest : "transparent"
    }
    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        Rectangle {
            Layout.preferredWidth: AppTheme.space4xl
            Layout.preferredHeight: AppTheme.space4xl
            radius: width / 2
            color: AppTheme.colors.secondaryContainer
            IconGlyph {
                anchors.centerIn: parent
                text: item.entry.icon || ""
                size: AppTheme.iconXs
                color: AppTheme.colors.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            // Takes what the row leaves, however long the title.
            Layout.preferredWidth: 0
            spacing: 0
            Label {
                objectName: "commandPaletteItemTitle"
                Layout.fillWidth: true
                text: item.entry.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "commandPaletteItemSubtitle"
                Layout.fillWidth: true
                visible: item.hasSubtitle
                text: item.hasSubtitle ? item.entry.subtitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    onClicked: tapped()
    onHoveredChanged: if (hovered) hoverEntered()
}
