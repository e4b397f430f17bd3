import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// A merged history: where it comes from and how many messages it holds; a tap opens it.
ItemDelegate {
    id: card
    objectName: "mergedForwardCard"
    property ForwardCardState forward
    property color color
    signal opened()
    implicitWidth: Math.min(320, row.implicitWidth + leftPadding + rightPadding)
    padding: AppTheme.spaceS
    background: Rectangle {
        radius: AppTheme.radiusS
        color: Qt.alpha(AppTheme.colors.primary, card.pressed ? 0.45 : 0.35)
    }
    contentItem: RowLayout {
        id: row
        spacing: 6
        IconGlyph { text: MaterialIcons.history; size: 16; color: card.color } // the card's small icons
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "mergedTitle"
                Layout.fillWidth: true
                text: card.forward.mergedTitle
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.color
            }
            Label {
                objectName: "mergedCount"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.forward.countText
                textFormat: Text.PlainText
                font.italic: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Qt.alpha(card.color, 0.82)
            }
        }
        IconGlyph { text: MaterialIcons.chevronRight; size: 16; color: Qt.alpha(card.color, 0.85) }
    }
    onClicked: opened()
}
