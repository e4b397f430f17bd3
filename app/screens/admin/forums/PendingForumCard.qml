import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.admin

// One review request: the forum's name (and "Edit" for a change), its queue number, the creator,
// the introduction, and the two decisions; both wait while one of them runs.
Rectangle {
    id: card
    objectName: "pendingForumCard_" + qid
    required property int qid
    required property string creatorUid
    required property string forumName
    required property string introduction
    required property bool isEdit
    required property string action
    property var texts: ({})
    signal approveClicked()
    signal rejectClicked()

    implicitHeight: column.implicitHeight + 2 * AppTheme.spaceL
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor

    ColumnLayout {
        id: column
        x: AppTheme.spaceL
        y: AppTheme.spaceL
        width: card.width - 2 * AppTheme.spaceL
        spacing: AppTheme.spaceS
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            Label {
                objectName: "pendingForumName"
                Layout.fillWidth: true
                text: card.forumName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            LabelChip {
                objectName: "pendingForumEditChip"
                visible: card.isEdit
                label: card.texts.edit ?? ""
                icon: MaterialIcons.edit
            }
        }
        Label { text: (card.texts.queue ?? "") + card.qid; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Label { text: (card.texts.creator ?? "") + card.creatorUid; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
        Label {
            objectName: "pendingForumIntroduction"
            Layout.fillWidth: true
            text: card.introduction !== "" ? card.introduction : (card.texts.noIntroduction ?? "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurface
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: AppTheme.spaceS
            BusyButton {
                objectName: "pendingForumReject"
                kind: "text"
                destructive: true
                text: card.texts.rejectButton ?? ""
                glyph: MaterialIcons.block
                busy: card.action === "reject"
                enabled: card.action === ""
                onClicked: card.rejectClicked()
            }
            BusyButton {
                objectName: "pendingForumApprove"
                kind: "filled"
                text: card.texts.approveButton ?? ""
                glyph: MaterialIcons.checkCircle
                busy: card.action === "approve"
                enabled: card.action === ""
                onClicked: card.approveClicked()
            }
        }
    }
}
