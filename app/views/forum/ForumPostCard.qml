import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file
import Pellmar.views.forum
import Pellmar.views.markdown
import Pellmar.views.stickers

// One post of a forum's list. Texts are plain text; the preview is drawn with its stickers when it
// holds a sticker code, else as markdown while the forum page says so, else as plain text.
ItemDelegate {
    id: card
    objectName: "forumPostCard"
    property var post
    property ForumProfileMap profiles
    property bool selected: false
    property bool canManage: false
    // The forum page's copy of "enableMarkdownRendering".
    property bool renderMarkdown: true
    // Where the markdown body's links and mentions go.
    property var router: null
    signal tapped()
    signal deleteRequested()
    signal reportRequested(string targetId, string targetType)

    readonly property ForumPostCardState cardState: ForumPostCardState {
        post: card.post
        profiles: card.profiles
        canManage: card.canManage
        onDeleteRequested: card.deleteRequested()
        onReportRequested: (targetId, targetType) => card.reportRequested(targetId, targetType)
    }

    padding: AppTheme.spaceL
    onClicked: tapped()
    background: Rectangle {
        radius: AppTheme.radiusXl
        color: card.selected ? Qt.alpha(AppTheme.colors.secondaryContainer, 0.45) : AppTheme.current.cardColor
        border.color: AppTheme.colors.outlineVariant
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceS
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            UserAvatar { url: card.cardState.authorAvatar; avatarRadius: 16 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { objectName: "postAuthor"; Layout.fillWidth: true; text: card.cardState.authorName; textFormat: Text.PlainText; elide: Text.ElideRight }
                Label { objectName: "postDate"; text: card.cardState.dateText; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
            }
            IconGlyph { objectName: "postPinned"; visible: card.cardState.pinned; text: MaterialIcons.pushPin; size: 16; color: AppTheme.colors.primary }
            ToolButton {
                id: menuButton
                objectName: "postMenuButton"
                // Built at the first tap: a menu per card would cost every new row of the list.
                property Menu menu: null
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: card.cardState.texts.more
                contentItem: IconGlyph { text: MaterialIcons.moreVert; size: AppTheme.iconXs }
                onClicked: {
                    if (!menu)
                        menu = postMenuComponent.createObject(menuButton, { parent: menuButton })
                    menu.popup()
                }
                Component {
                    id: postMenuComponent
                    Menu {
                        id: postMenu
                        objectName: "postMenu"
                        Repeater {
                            model: postMenu.visible ? card.cardState.menuItems : []
                            MenuItem {
                                id: menuItem
                                required property var modelData
                                objectName: "postMenu_" + modelData.action
                                contentItem: RowLayout {
                                    spacing: AppTheme.spaceM
                                    IconGlyph { text: menuItem.modelData.icon; size: AppTheme.iconXxs }
                                    Label { text: menuItem.modelData.text; textFormat: Text.PlainText }
                                }
                                onTriggered: card.cardState.activate(modelData.action)
                            }
                        }
                    }
                }
            }
        }
        Label {
            objectName: "postTitle"
            Layout.fillWidth: true
            visible: card.cardState.hasTitle
            text: card.cardState.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
        }
        Loader {
            objectName: "postPreviewBody"
            Layout.fillWidth: true
            readonly property string kind: card.cardState.hasSticker ? "stickers"
                : card.renderMarkdown ? "markdown" : "plain"
            sourceComponent: kind === "stickers" ? stickerPreview : kind === "markdown" ? markdownPreview : plainPreview
        }
        // The cut note and the spinner or count row are rarely shown beside a latest comment;
        // rows are reused while scrolling, so they are built only while shown.
        Loader {
            active: card.cardState.truncated
            visible: active
            sourceComponent: RowLayout {
                objectName: "postTruncated"
                spacing: AppTheme.spaceXxs
                IconGlyph { text: MaterialIcons.moreHoriz; size: 14; color: AppTheme.colors.onSurfaceVariant }
                Label { text: card.cardState.texts.contentTruncated; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
            }
        }
        Loader {
            active: !card.cardState.loaded || !card.cardState.hasLastComment
            visible: active
            sourceComponent: RowLayout {
                spacing: AppTheme.spaceXs
                BusyIndicator { objectName: "postLoading"; visible: !card.cardState.loaded; running: visible; implicitWidth: 16; implicitHeight: 16 }
                Label { visible: !card.cardState.loaded; text: "..."; textFormat: Text.PlainText }
                IconGlyph { visible: card.cardState.loaded; text: MaterialIcons.chatBubble; size: 16 }
                Label { objectName: "postCommentCount"; visible: card.cardState.loaded; text: String(card.cardState.commentCount); textFormat: Text.PlainText }
            }
        }
        Rectangle {
            objectName: "postLastComment"
            Layout.fillWidth: true
            visible: card.cardState.hasLastComment
            radius: AppTheme.radiusS
            color: AppTheme.colors.surfaceContainerLow
            border.color: Qt.alpha(AppTheme.colors.outlineVariant, 0.5)
            implicitHeight: lastColumn.implicitHeight + 20
            ColumnLayout {
                id: lastColumn
                anchors.fill: parent
                anchors.leftMargin: AppTheme.spaceM
                anchors.rightMargin: AppTheme.spaceM
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 6
                Label { objectName: "postCommentsText"; text: card.cardState.commentsText; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceS
                    UserAvatar { url: card.cardState.lastCommentAuthorAvatar; avatarRadius: 12 }
                    Label { objectName: "postLastCommentAuthor"; text: card.cardState.lastCommentAuthorName; textFormat: Text.PlainText; font.weight: Font.DemiBold }
                    Label { objectName: "postLastCommentText"; Layout.fillWidth: true; text: card.cardState.lastCommentContent; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1 }
                }
            }
        }
        // Built only for a post with files: rows are reused while scrolling.
        Loader {
            Layout.fillWidth: true
            active: card.cardState.attachments.length > 0
            visible: active
            sourceComponent: AttachmentsPanel {
                objectName: "postAttachments"
                attachments: card.cardState.attachments
            }
        }
    }

    Component {
        id: plainPreview
        Label {
            objectName: "postPreview"
            text: card.cardState.preview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: stickerPreview
        StickerInlineText {
            objectName: "postPreviewStickers"
            text: card.cardState.preview
            font.pixelSize: AppTheme.typeBody
            stickerSize: 96
        }
    }
    Component {
        id: markdownPreview
        MarkdownMessageBody {
            objectName: "postPreviewMarkdown"
            text: card.cardState.preview
            router: card.router
        }
    }
}
