import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One inbox entry: its category icon, title and age, up to three lines of content and its tags.
// An unread card is tinted; the whole card is one tap target.
Rectangle {
    id: card
    property string title
    property string content
    property string timeLabel
    property bool unread: false
    property bool locked: false
    property string categoryLabel
    property string accent: "primary"
    property string icon
    property var texts: ({})
    signal tapped()

    function colorOf(role) {
        switch (role) {
        case "secondary": return AppTheme.colors.secondary
        case "tertiary": return AppTheme.colors.tertiary
        case "error": return AppTheme.colors.error
        default: return AppTheme.colors.primary
        }
    }
    readonly property color accentColor: colorOf(accent)
    readonly property color tint: AppTheme.colors.primaryContainer

    implicitHeight: layout.implicitHeight + 2 * AppTheme.spaceM
    radius: AppTheme.cardRadius
    color: unread ? Qt.rgba(tint.r, tint.g, tint.b, 0.22) : AppTheme.colors.surface
    border.width: 1
    border.color: unread ? Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g, AppTheme.colors.primary.b, 0.35)
                         : AppTheme.colors.outlineVariant

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: AppTheme.spaceM
        spacing: AppTheme.spaceM
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40
            implicitHeight: 40
            radius: AppTheme.radiusM
            color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.14)
            IconGlyph {
                anchors.centerIn: parent
                text: card.icon
                color: card.accentColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXs
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Label {
                    objectName: "notificationTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeBodyLarge
                    font.weight: card.unread ? Font.Bold : Font.Medium
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "notificationTime"
                    text: card.timeLabel
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            Label {
                objectName: "notificationContent"
                Layout.fillWidth: true
                visible: card.content !== ""
                text: card.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                lineHeight: 1.4
                color: AppTheme.colors.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs
                NotificationTag { text: card.categoryLabel; tone: card.accentColor }
                NotificationTag {
                    objectName: "notificationLockedTag"
                    visible: card.locked
                    text: card.texts.locked ?? ""
                    icon: MaterialIcons.lock
                    tone: AppTheme.colors.error
                }
                NotificationTag {
                    objectName: "notificationUnreadTag"
                    visible: card.unread
                    text: card.texts.unread ?? ""
                    tone: AppTheme.colors.primary
                }
            }
        }
    }
}
