import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A card of the friends section: a header (icon, bold title, accent summary, chevron) above a
// scrolling row of tiles, or a small area with a spinner or the empty text. One tap target.
ItemDelegate {
    id: card
    property string glyph
    property string title
    property string summary
    property string emptyText
    property bool loading: false
    property var model: null
    property Component tile
    readonly property int tileCount: model ? model.count : 0
    // One tap target: named by its title and summary, which are drawn inside.
    Accessible.name: summary !== "" ? title + ", " + summary : title
    padding: AppTheme.spaceL
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.colors.onSurface
            opacity: card.pressed ? 0.12 : card.hovered ? 0.06 : 0
        }
    }
    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        RowLayout {
            objectName: "cardHeader"
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            IconGlyph { text: card.glyph; color: AppTheme.colors.primary }
            Label {
                text: card.title
                textFormat: Text.PlainText
                font.bold: true
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "cardSummary"
                visible: card.summary !== ""
                text: card.summary
                textFormat: Text.PlainText
                color: AppTheme.colors.primary
            }
            Item { Layout.fillWidth: true }
            IconGlyph { text: MaterialIcons.chevronRight; color: AppTheme.colors.onSurfaceVariant }
        }
        ListView {
            objectName: "cardTiles"
            Layout.fillWidth: true
            Layout.preferredHeight: 88
            visible: card.tileCount > 0
            orientation: ListView.Horizontal
            // Only a row wider than the card scrolls; otherwise a tap between tiles is the card's.
            interactive: contentWidth > width
            clip: true
            model: card.model
            delegate: card.tile
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            visible: card.tileCount === 0
            BusyIndicator {
                objectName: "cardLoading"
                anchors.centerIn: parent
                width: AppTheme.iconL
                height: AppTheme.iconL
                visible: card.loading
                running: visible
            }
            Label {
                objectName: "cardEmpty"
                anchors.centerIn: parent
                visible: !card.loading
                text: card.emptyText
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
