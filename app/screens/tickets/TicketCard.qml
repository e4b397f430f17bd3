import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One ticket of the list: its status icon (with the unread count in user mode), the title or
// the content, a preview, its tags, age, creator and assignee (staff) and an attachment mark.
ItemDelegate {
    id: card
    objectName: "ticketCard"
    required property var ticket
    property bool staff: false
    // (uid, given name) -> the name shown; the list's resolver.
    property var nameOf: function(uid, name) { return name || "" }
    property string assigneeText
    property int namesRevision: 0

    function tint(key) { return key.charAt(0) === "#" ? key : AppTheme.colors[key] }
    function statusIcon(status) {
        return status === "processing" ? MaterialIcons.autorenew
             : status === "resolved" ? MaterialIcons.checkCircle
             : status === "rejected" ? MaterialIcons.cancel : MaterialIcons.hourglassEmpty
    }
    readonly property string titleLine: ticket.title !== "" ? ticket.title : ticket.content
    readonly property string preview: ticket.title !== "" ? ticket.content.trim() : ""

    padding: AppTheme.spaceM
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: card.hovered ? AppTheme.current.raisedSurface : AppTheme.current.cardColor
    }
    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: AppTheme.iconL
            implicitHeight: AppTheme.iconL
            IconGlyph {
                anchors.centerIn: parent
                text: card.statusIcon(card.ticket.status)
                color: card.tint(card.ticket.statusColor)
            }
            Rectangle {
                objectName: "ticketUnreadBadge"
                visible: !card.staff && card.ticket.userUnread > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: -4
                anchors.topMargin: -4
                width: Math.max(height, badgeText.implicitWidth + AppTheme.spaceS)
                height: badgeText.implicitHeight + AppTheme.spaceXxs
                radius: height / 2
                color: AppTheme.colors.error
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.ticket.userUnread
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onError
                    font.pixelSize: AppTheme.typeSmall
                    font.weight: Font.Bold
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXs
            Label {
                objectName: "ticketCardTitle"
                Layout.fillWidth: true
                text: card.titleLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeBodyLarge
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "ticketCardPreview"
                Layout.fillWidth: true
                visible: card.preview !== ""
                text: card.preview
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: AppTheme.colors.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                TintedLabelChip { label: card.ticket.typeLabel; tint: card.tint(card.ticket.typeColor) }
                TintedLabelChip { label: card.ticket.statusLabel; tint: card.tint(card.ticket.statusColor) }
                TintedLabelChip { label: card.ticket.priorityLabel; tint: card.tint(card.ticket.priorityColor) }
                Label {
                    objectName: "ticketCardMeta"
                    text: {
                        void card.namesRevision
                        let t = card.ticket.updatedAge
                        if (card.staff) {
                            t += " · " + card.nameOf(card.ticket.uid, card.ticket.creatorName)
                            if (card.ticket.assigneeUid !== undefined && card.ticket.assigneeUid !== null)
                                t += " · " + card.assigneeText + " " + card.nameOf(card.ticket.assigneeUid, card.ticket.assigneeName)
                        }
                        return t
                    }
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
                IconGlyph {
                    objectName: "ticketCardAttachmentMark"
                    visible: card.ticket.hasAttachments
                    text: MaterialIcons.attachFile
                    size: AppTheme.iconXxs
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
        IconGlyph {
            text: MaterialIcons.chevronRight
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
