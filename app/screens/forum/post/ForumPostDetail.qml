import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.file
import Pellmar.views.forum
import Pellmar.views.markdown
import Pellmar.views.stickers
import Pellmar.screens.chat
import Pellmar.screens.tickets
import Pellmar.screens.forum.post

// "/forum/:forumId/post/:postId": one post with its comments and the comment box; alone, or
// inside the forum split view, whose scope adds the full-screen toggle.
Page {
    id: screen
    objectName: "forumPostDetail"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias detailState: ctl
    readonly property var texts: ctl.texts
    readonly property ForumSplitScope splitScope: ForumSplitScope.scope
    readonly property real maxWidth: 680
    property bool showBackToBottom: false

    ForumPostDetailState {
        id: ctl
        objectName: "forumPostDetailState"
        forumId: screen.args.forumId !== undefined ? String(screen.args.forumId) : ""
        postId: screen.args.postId !== undefined ? String(screen.args.postId) : ""
    }
    // Started once the ids are known: at the start when the router built the page, or when a
    // page built without them (the forum split) is given them.
    function startOnce() {
        if (ctl.forumId === "" || ctl.postId === "")
            return
        ctl.start()
        commentField.text = ctl.commentText
    }
    Component.onCompleted: startOnce()

    Connections {
        target: ctl
        function onCommentTextReplaced() {
            if (commentField.text !== ctl.commentText)
                commentField.setTextAndCaret(ctl.commentText, ctl.commentText.length)
        }
        function onLeaveRequested() { screen.leave() }
        function onIdsChanged() { screen.startOnce() }
    }

    function leave() {
        if (!router)
            return
        if (router.canPop)
            router.pop()
        else
            router.go("/forum/" + ctl.forumId)
    }
    function openUser(uid) {
        if (router)
            router.push("/user/" + uid)
    }
    function scrollToEnd() {
        const end = Math.max(0, list.contentHeight - list.height + list.originY)
        if (!AppTheme.animationsEnabled) {
            list.contentY = end
            return
        }
        scrollAnimation.to = end
        scrollAnimation.restart()
    }
    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: AppTheme.animationsEnabled ? 300 : 0
        easing.type: Easing.OutCubic
    }

    background: Rectangle { color: AppTheme.colors.background }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: AppTheme.spaceS
            PageBackButton {
                objectName: "postBackButton"
                onClicked: screen.leave()
            }
            Label {
                objectName: "postPageTitle"
                Layout.fillWidth: true
                text: ctl.loading && !ctl.hasPost ? "" : ctl.pageTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "splitToggle"
                visible: screen.splitScope !== null
                text: screen.splitScope && screen.splitScope.isFullScreen ? MaterialIcons.fullscreenExit
                                                                           : MaterialIcons.fullscreen
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.splitScope && screen.splitScope.isFullScreen ? screen.texts.restoreSplit
                                                                                   : screen.texts.fullScreen
                onClicked: screen.splitScope.toggleFullScreen()
            }
            ToolButton {
                objectName: "reportButton"
                visible: ctl.hasPost
                text: MaterialIcons.flag
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.report
                onClicked: {
                    ticketDialog.initialType = "report"
                    ticketDialog.initialTitle = screen.texts.report
                    ticketDialog.targetId = ctl.reportTarget()
                    ticketDialog.targetType = "post"
                    ticketDialog.open()
                }
            }
            ToolButton {
                objectName: "deletePostButton"
                visible: ctl.hasPost && ctl.canManage
                enabled: !ctl.deletingPost
                text: ctl.deletingPost ? "" : MaterialIcons.deleteForever
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.deletePost
                onClicked: ctl.confirmDeletePost()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: AppTheme.iconXxs
                    height: AppTheme.iconXxs
                    visible: ctl.deletingPost
                    running: visible
                }
            }
        }
    }

    SkeletonListView {
        objectName: "postSkeleton"
        anchors.fill: parent
        count: 4
        visible: ctl.loading && !ctl.hasPost
    }
    Label {
        objectName: "postNotFound"
        anchors.centerIn: parent
        visible: !ctl.loading && !ctl.hasPost
        text: screen.texts.postNotFound
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
        font.pixelSize: AppTheme.typeBodyLarge
    }

    component ContentText: Item {
        id: contentText
        property string text
        property real scale: 1.0
        implicitHeight: stickers.visible ? stickers.implicitHeight
                        : markdown.visible ? markdown.implicitHeight : plain.implicitHeight
        StickerInlineText {
            id: stickers
            width: parent.width
            visible: ctl.showsStickers(contentText.text)
            text: visible ? contentText.text : ""
            font.pixelSize: AppTheme.typeBody * contentText.scale
            stickerSize: 96
        }
        MarkdownMessageBody {
            id: markdown
            width: parent.width
            visible: !stickers.visible && ctl.markdownEnabled
            text: visible ? contentText.text : ""
            selectable: true
            router: screen.router
        }
        TextEdit {
            id: plain
            width: parent.width
            visible: !stickers.visible && !ctl.markdownEnabled
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: visible ? contentText.text : ""
            textFormat: TextEdit.PlainText
            color: AppTheme.colors.onSurface
            font.pixelSize: AppTheme.typeBody * contentText.scale
        }
    }

    ListView {
        id: list
        objectName: "postBody"
        anchors.fill: parent
        visible: ctl.hasPost
        clip: true
        model: ctl.comments
        opacity: 0
        property real slide: 0
        transform: Translate { x: list.slide }
        Component.onCompleted: {
            if (AppTheme.animationsEnabled)
                entrance.start()
            else
                opacity = 1
        }
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: list; property: "opacity"; from: 0; to: 1; duration: AppTheme.animationsEnabled ? 260 : 0; easing.type: Easing.OutCubic }
            NumberAnimation { target: list; property: "slide"; from: list.width * 0.035; to: 0; duration: AppTheme.animationsEnabled ? 260 : 0; easing.type: Easing.OutCubic }
        }
        onContentYChanged: {
            const atBottom = contentY >= contentHeight - height + originY - 100
            if (screen.showBackToBottom !== !atBottom)
                screen.showBackToBottom = !atBottom
        }

        header: Item {
            width: list.width
            implicitHeight: postColumn.implicitHeight + AppTheme.spaceL * 2
            ColumnLayout {
                id: postColumn
                width: Math.min(screen.maxWidth, list.width - AppTheme.spaceL * 2)
                x: (list.width - width) / 2
                y: AppTheme.spaceL
                spacing: AppTheme.spaceM

                RowLayout {
                    objectName: "postAuthorRow"
                    spacing: AppTheme.spaceM
                    TapHandler { onTapped: screen.openUser(ctl.post.authorUid) }
                    UserAvatar { url: ctl.authorAvatar; avatarRadius: 20 }
                    ColumnLayout {
                        spacing: AppTheme.spaceXxs
                        Label {
                            objectName: "postAuthorName"
                            text: ctl.authorName
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.onSurface
                        }
                        Label {
                            text: ctl.post.timeText !== undefined ? ctl.post.timeText : ""
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    LabelChip {
                        objectName: "pinnedChip"
                        visible: ctl.post.isPinned === true
                        label: screen.texts.pinned
                        icon: MaterialIcons.pushPin
                    }
                }
                Label {
                    objectName: "postTitle"
                    Layout.fillWidth: true
                    visible: ctl.post.title !== undefined && ctl.post.title !== ""
                    text: ctl.post.title !== undefined ? ctl.post.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeHeadlineSmall
                    font.bold: true
                    color: AppTheme.colors.onSurface
                }
                TextScaleBoost {
                    id: boost
                    Layout.fillWidth: true
                    implicitHeight: postContent.implicitHeight
                    ContentText {
                        id: postContent
                        objectName: "postContent"
                        width: boost.width
                        text: ctl.post.content !== undefined ? ctl.post.content : ""
                        scale: boost.textScale
                    }
                }
                AttachmentsPanel {
                    Layout.fillWidth: true
                    visible: ctl.post.attachments !== undefined && ctl.post.attachments.length > 0
                    attachments: ctl.post.attachments !== undefined ? ctl.post.attachments : []
                }
                RowLayout {
                    spacing: AppTheme.spaceS
                    AppButton {
                        objectName: "commentCountButton"
                        kind: "text"
                        leadingIcon: MaterialIcons.chatBubble
                        text: ctl.commentCountText
                        onClicked: Qt.callLater(screen.scrollToEnd)
                    }
                    AppButton {
                        objectName: "copyPostButton"
                        kind: "text"
                        leadingIcon: MaterialIcons.contentCopy
                        text: screen.texts.copyPost
                        onClicked: ctl.copyPost()
                    }
                    AppButton {
                        id: shareButton
                        objectName: "sharePostButton"
                        kind: "text"
                        leadingIcon: MaterialIcons.share
                        text: screen.texts.share
                        onClicked: shareMenu.popup(shareButton, 0, shareButton.height)
                        Menu {
                            id: shareMenu
                            objectName: "shareMenu"
                            MenuItem { objectName: "shareCopy"; text: screen.texts.copyPost; onTriggered: ctl.copyPost() }
                            MenuItem { objectName: "shareEmail"; text: screen.texts.email; onTriggered: ctl.emailPost() }
                        }
                    }
                }
                RowLayout {
                    spacing: AppTheme.spaceM
                    Label {
                        objectName: "commentsHeading"
                        text: ctl.commentCountText
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: AppTheme.colors.onSurface
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }
                }
                ColumnLayout {
                    objectName: "noComments"
                    visible: ctl.commentCount === 0
                    Layout.alignment: Qt.AlignHCenter
                    opacity: 0.6
                    IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.chatBubble; size: AppTheme.iconXl }
                    Label { text: screen.texts.noComments; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                }
            }
        }

        delegate: Item {
            id: commentCard
            required property string commentId
            required property string authorUid
            required property string authorName
            required property string authorAvatar
            required property string content
            required property string timeText
            required property bool canDelete
            required property bool deleting
            objectName: "commentCard"
            width: list.width
            implicitHeight: card.implicitHeight + AppTheme.spaceS
            Rectangle {
                id: card
                width: Math.min(screen.maxWidth, list.width - AppTheme.spaceL * 2)
                x: (list.width - width) / 2
                implicitHeight: cardRow.implicitHeight + AppTheme.spaceM * 2
                radius: AppTheme.cardRadius
                color: AppTheme.current.cardColor
                RowLayout {
                    id: cardRow
                    anchors.fill: parent
                    anchors.margins: AppTheme.spaceM
                    spacing: AppTheme.spaceM
                    UserAvatar {
                        Layout.alignment: Qt.AlignTop
                        url: commentCard.authorAvatar
                        avatarRadius: 16
                        TapHandler { onTapped: screen.openUser(commentCard.authorUid) }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceXs
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                objectName: "commentAuthor"
                                text: commentCard.authorName
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: AppTheme.colors.onSurface
                            }
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "deleteCommentButton"
                                visible: commentCard.canDelete
                                enabled: !commentCard.deleting
                                text: commentCard.deleting ? "" : MaterialIcons.deleteForever
                                font.family: MaterialIcons.family
                                ToolTip.visible: hovered
                                Accessible.name: ToolTip.text
                                ToolTip.text: screen.texts.deleteComment
                                onClicked: ctl.confirmDeleteComment(commentCard.commentId)
                                BusyIndicator {
                                    anchors.centerIn: parent
                                    width: AppTheme.iconXxs
                                    height: AppTheme.iconXxs
                                    visible: commentCard.deleting
                                    running: visible
                                }
                            }
                            Label {
                                objectName: "commentTime"
                                text: commentCard.timeText
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        ContentText {
                            objectName: "commentContent"
                            Layout.fillWidth: true
                            text: commentCard.content
                        }
                    }
                }
            }
        }

        footer: Item { width: list.width; height: 80 + Qt.inputMethod.keyboardRectangle.height } // qmllint disable type
    }

    RoundButton {
        objectName: "backToBottomButton"
        visible: ctl.hasPost && screen.showBackToBottom
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.spaceXs
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        text: MaterialIcons.expandMore
        font.family: MaterialIcons.family
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: screen.texts.backToBottom
        onClicked: Qt.callLater(screen.scrollToEnd)
    }

    Rectangle {
        objectName: "commentBox"
        visible: ctl.hasPost
        width: Math.min(screen.maxWidth, parent.width - AppTheme.spaceL * 2)
        x: (parent.width - width) / 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.spaceL
        implicitHeight: boxRow.implicitHeight + AppTheme.spaceS * 2
        radius: AppTheme.radiusXl
        color: AppTheme.current.raisedSurface
        border.color: AppTheme.colors.outlineVariant
        RowLayout {
            id: boxRow
            anchors.fill: parent
            anchors.margins: AppTheme.spaceS
            spacing: AppTheme.spaceS
            UserAvatar { url: ctl.myAvatar; avatarRadius: 16 }
            ComposerTextField {
                id: commentField
                objectName: "commentField"
                Layout.fillWidth: true
                placeholderText: screen.texts.writeComment
                minLines: 1
                maxLines: 5
                textArea.font.pixelSize: AppTheme.typeBody
                mentionCandidates: ctl.mentionCandidates
                onTextChanged: ctl.commentText = text
            }
            ToolButton {
                objectName: "expandEditorButton"
                text: MaterialIcons.fullscreen
                font.family: MaterialIcons.family
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.expandEditor
                onClicked: ctl.openEditor(screen.router)
            }
            ToolButton {
                objectName: "sendCommentButton"
                enabled: !ctl.sendingComment
                text: ctl.sendingComment ? "" : MaterialIcons.send
                font.family: MaterialIcons.family
                Material.foreground: AppTheme.colors.primary
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.send
                onClicked: ctl.submitComment()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: AppTheme.iconXxs
                    height: AppTheme.iconXxs
                    visible: ctl.sendingComment
                    running: visible
                }
            }
        }
    }

    TicketDialog { id: ticketDialog }
}
