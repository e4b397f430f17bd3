import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// How many essence messages the group has; a tap opens their page.
ItemDelegate {
    id: strip
    objectName: "essenceStrip"
    property string label
    padding: AppTheme.spaceS
    leftPadding: AppTheme.spaceL
    background: Rectangle { color: AppTheme.current.cardColor }
    contentItem: RowLayout {
        spacing: 6
        IconGlyph { text: MaterialIcons.star; size: 16; color: AppTheme.colors.primary }
        Label {
            objectName: "essenceStripText"
            Layout.fillWidth: true
            text: strip.label
            textFormat: Text.PlainText
            font.weight: Font.Medium
            color: AppTheme.colors.primary
        }
    }
}
