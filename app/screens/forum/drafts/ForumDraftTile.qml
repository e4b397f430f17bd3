import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One forum draft: its heading, the text under a title, when it was saved and its files.
ItemDelegate {
    id: tile
    objectName: "forumDraftTile"
    required property string kind
    required property string heading
    required property string body
    required property string updatedText
    required property string attachmentsText
    property var texts: ({})
    signal openRequested()
    signal deleteRequested()

    padding: AppTheme.spaceM
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: tile.hovered ? AppTheme.current.raisedSurface : AppTheme.current.cardColor
    }
    onClicked: tile.openRequested()

    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        IconGlyph {
            Layout.alignment: Qt.AlignTop
            text: tile.kind === "forum_comment" ? MaterialIcons.chatBubble
                : tile.kind === "forum_create" ? MaterialIcons.add : MaterialIcons.edit
            color: AppTheme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXs
            Label {
                objectName: "draftHeading"
                Layout.fillWidth: true
                text: tile.heading
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "draftBody"
                Layout.fillWidth: true
                visible: tile.body !== ""
                text: tile.body
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: AppTheme.colors.onSurfaceVariant
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                IconTextChip {
                    objectName: "draftUpdatedChip"
                    visible: tile.updatedText !== ""
                    icon: MaterialIcons.schedule
                    text: tile.updatedText
                }
                IconTextChip {
                    objectName: "draftAttachmentsChip"
                    visible: tile.attachmentsText !== ""
                    icon: MaterialIcons.attachFile
                    text: tile.attachmentsText
                }
            }
        }
        ToolButton {
            id: menuButton
            objectName: "draftMenuButton"
            Layout.alignment: Qt.AlignTop
            text: MaterialIcons.moreVert
            font.family: MaterialIcons.family
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: tile.texts.deleteDraft
            onClicked: menu.popup(menuButton, 0, menuButton.height)
            Menu {
                id: menu
                MenuItem {
                    objectName: "draftDeleteItem"
                    text: tile.texts.deleteDraft
                    onTriggered: tile.deleteRequested()
                }
            }
        }
    }
}
