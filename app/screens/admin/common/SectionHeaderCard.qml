import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The card at the top of an admin page: its icon, the title in bold and the subtitle below.
Rectangle {
    id: card
    objectName: "sectionHeaderCard"
    property string icon: MaterialIcons.adminPanelSettings
    property string title
    property string subtitle

    implicitHeight: row.implicitHeight + 2 * AppTheme.spaceL
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: AppTheme.spaceL
        spacing: AppTheme.spaceL
        IconGlyph {
            Layout.alignment: Qt.AlignVCenter
            text: card.icon
            size: AppTheme.iconL
            color: AppTheme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "sectionHeaderTitle"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Bold
                color: AppTheme.colors.onSurface
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "sectionHeaderSubtitle"
                Layout.fillWidth: true
                visible: text !== ""
                text: card.subtitle
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeBody
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }
}
