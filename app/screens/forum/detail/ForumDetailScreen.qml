import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.forum
import Pellmar.screens.forum
import Pellmar.screens.tickets

// "/forum/<id>": one forum, its description, the join card, the pinned posts and the paged posts.
// Alone it has an app bar and floating buttons (two columns on expanded windows); embedded (the
// split view's list beside a post) a compact header row.
Page {
    id: screen
    objectName: "forumDetailScreen"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property string forumId: args && args.forumId !== undefined ? String(args.forumId) : ""
    readonly property bool embedded: !!(args && args.embedded)
    readonly property string selectedPostId: args && args.selectedPostId ? String(args.selectedPostId) : ""
    readonly property alias detailState: ctl
    readonly property bool wide: !embedded && layoutClass.expanded
    background: Rectangle { color: AppTheme.colors.background }

    ShellState { id: layoutClass; width: screen.Window.window ? screen.Window.window.width : screen.width }

    ForumDetailState {
        id: ctl
        objectName: "forumDetailState"
        router: screen.router
        embedded: screen.embedded
        selectedPostId: screen.selectedPostId
        windowWidth: layoutClass.width
        forumId: screen.forumId
    }

    readonly property string forumName: ctl.forumLoaded ? ctl.forum.name : ""

    header: ToolBar {
        visible: !screen.embedded
        height: visible ? implicitHeight : 0
        background: Rectangle {
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.colors.surface }
                GradientStop { position: 1; color: AppTheme.colors.surfaceContainerLow }
            }
        }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            ToolButton {
                objectName: "forumDetailBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                onClicked: ctl.back()
            }
            UserAvatar {
                visible: ctl.forumLoaded && !ctl.loading
                url: ctl.forumLoaded ? ctl.forum.avatarUrl : ""
                avatarRadius: 16
                icon: MaterialIcons.forum
            }
            Label {
                objectName: "forumDetailTitle"
                Layout.fillWidth: true
                visible: !ctl.loading
                text: screen.forumName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "forumMembersButton"
                visible: ctl.forumLoaded && ctl.adminTools && !ctl.loading
                contentItem: IconGlyph { text: MaterialIcons.group; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.members
                onClicked: screen.openMembers()
            }
            ForumMenuButton {
                visible: ctl.forumLoaded && !ctl.loading
                forumId: screen.forumId
                role: ctl.myRole
                joined: ctl.joined
                onChanged: ctl.reload(false)
                onEditRequested: screen.openEdit()
                onPinRequested: screen.openPin()
                onCloseRequested: ctl.back()
            }
            Item { implicitWidth: AppTheme.spaceS }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The embedded header row.
        RowLayout {
            objectName: "forumEmbeddedHeader"
            visible: screen.embedded
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceXs
            Layout.rightMargin: AppTheme.spaceXs
            spacing: AppTheme.spaceXs
            ToolButton {
                objectName: "forumDetailBackEmbedded"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                onClicked: screen.router.go("/forum")
            }
            UserAvatar {
                visible: ctl.forumLoaded
                url: ctl.forumLoaded ? ctl.forum.avatarUrl : ""
                avatarRadius: 14
                icon: MaterialIcons.forum
            }
            Label {
                objectName: "forumDetailTitleEmbedded"
                Layout.fillWidth: true
                text: ctl.forumLoaded ? screen.forumName : ctl.texts.forum
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.weight: Font.DemiBold
            }
            ToolButton {
                visible: ctl.forumLoaded && ctl.adminTools
                contentItem: IconGlyph { text: MaterialIcons.group; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.members
                onClicked: screen.openMembers()
            }
            ToolButton {
                objectName: "forumNewPostEmbedded"
                visible: ctl.canPost
                contentItem: IconGlyph { text: MaterialIcons.edit; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.newPost
                onClicked: ctl.openNewPost()
            }
            ForumMenuButton {
                visible: ctl.forumLoaded
                forumId: screen.forumId
                role: ctl.myRole
                joined: ctl.joined
                onChanged: ctl.reload(false)
                onEditRequested: screen.openEdit()
                onPinRequested: screen.openPin()
                onCloseRequested: screen.router.go("/forum")
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "forumDetailLoading"
                anchors.centerIn: parent
                visible: ctl.loading && (!screen.embedded || !ctl.forumLoaded)
                running: visible
            }
            ColumnLayout {
                objectName: "forumDetailProblem"
                anchors.centerIn: parent
                visible: !ctl.loading && (ctl.failed || !ctl.forumLoaded) && (!screen.embedded || !ctl.forumLoaded)
                Label {
                    objectName: "forumDetailProblemText"
                    Layout.alignment: Qt.AlignHCenter
                    text: ctl.failed ? ctl.texts.loadFailed : ctl.texts.notFound
                    textFormat: Text.PlainText
                }
                AppButton {
                    objectName: "forumDetailRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: ctl.texts.retry
                    onClicked: ctl.reload(true)
                }
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0
                visible: ctl.forumLoaded && (screen.embedded || (!ctl.loading && !ctl.failed))
                PullToRefreshView {
                    Layout.fillHeight: true
                    Layout.preferredWidth: screen.wide ? parent.width * 3 / 5 : parent.width
                    list: postList
                    onRefresh: ctl.reload(false)
                    ListView {
                        id: postList
                        objectName: "forumPostList"
                        anchors.fill: parent
                        clip: true
                        boundsBehavior: screen.wide || screen.embedded ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                        spacing: AppTheme.spaceS
                        bottomMargin: 96
                        model: ctl.posts
                        reuseItems: true
                        // No current row: the unseen highlight would chase it with an animation
                        // for a second after the page opens and after every change.
                        currentIndex: -1
                        onContentYChanged: if (moving) ctl.scrolled(contentY - originY, Math.max(0, contentHeight - height + bottomMargin))
                        header: Column {
                            width: postList.width
                            spacing: AppTheme.spaceS
                            topPadding: AppTheme.spaceS
                            bottomPadding: AppTheme.spaceS
                            ForumSection {
                                objectName: "forumDescriptionCard"
                                visible: !screen.wide
                                width: parent.width - 2 * AppTheme.spaceM
                                x: AppTheme.spaceM
                                title: ctl.texts.description
                                expanded: !screen.embedded
                                Label {
                                    objectName: "forumDescriptionText"
                                    width: parent.width
                                    text: ctl.forumLoaded ? ctl.forum.description : ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                }
                            }
                            ForumJoinCard {
                                visible: !screen.wide && !ctl.joined
                                width: parent.width - 2 * AppTheme.spaceM
                                x: AppTheme.spaceM
                                label: ctl.texts.joinForum
                                onJoinRequested: ctl.join()
                            }
                            ForumPinnedSection {
                                visible: ctl.pinnedCount > 0
                                width: parent.width - 2 * AppTheme.spaceM
                                x: AppTheme.spaceM
                                detail: ctl
                                router: screen.router
                                onPostTapped: postId => ctl.openPost(postId)
                                onReportRequested: (targetId, targetType, title) => screen.openReport(targetId, targetType, title)
                            }
                            Flow {
                                objectName: "forumFilterChips"
                                visible: ctl.postCount > 0 && (screen.wide || screen.embedded)
                                width: parent.width - 2 * AppTheme.spaceM
                                x: AppTheme.spaceM
                                spacing: AppTheme.spaceS
                                ForumFilterChip {
                                    objectName: "forumFilterAttachments"
                                    label: ctl.texts.withAttachments
                                    value: ctl.attachmentFilter
                                    enabled: ctl.filtersEnabled
                                    onValueChosen: next => ctl.attachmentFilter = next
                                }
                                ForumFilterChip {
                                    objectName: "forumFilterMine"
                                    label: ctl.texts.postedByMe
                                    value: ctl.mineFilter
                                    enabled: ctl.filtersEnabled
                                    onValueChosen: next => ctl.mineFilter = next
                                }
                            }
                            Label {
                                objectName: "forumNoPosts"
                                visible: ctl.postCount === 0
                                width: parent.width
                                topPadding: AppTheme.space3xl
                                horizontalAlignment: Text.AlignHCenter
                                text: ctl.texts.noPosts
                                textFormat: Text.PlainText
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            EmptyStateView {
                                objectName: "forumNoMatch"
                                visible: ctl.postCount > 0 && postList.count === 0
                                width: parent.width
                                height: visible ? implicitHeight : 0
                                compact: true
                                icon: MaterialIcons.searchOff
                                title: ctl.texts.noMatch
                            }
                        }
                        delegate: Item {
                            id: row
                            required property int index
                            required property string postId
                            required property var post
                            width: postList.width
                            height: card.implicitHeight
                            ForumPostCard {
                                id: card
                                objectName: "forumPostCard_" + row.postId
                                x: AppTheme.spaceM
                                width: parent.width - 2 * AppTheme.spaceM
                                post: row.post
                                profiles: ctl.profiles
                                // Without a post beside the list, a reused row need not compare ids.
                                selected: ctl.selectedPostId !== "" && row.postId === ctl.selectedPostId
                                // A call records no dependency: reading the state's forumLoaded
                                // makes a reload's new rights reach the cards already built.
                                canManage: ctl.forumLoaded && ctl.canManagePost(row.postId)
                                renderMarkdown: ctl.markdownEnabled
                                router: screen.router
                                onTapped: ctl.openPost(row.postId)
                                onDeleteRequested: ctl.deletePost(row.postId)
                                onReportRequested: (targetId, targetType) => screen.openReport(targetId, targetType, card.cardState.texts.report)
                            }
                        }
                        footer: Item {
                            width: postList.width
                            height: ctl.hasMore ? 56 : 0
                            visible: ctl.hasMore
                            BusyIndicator {
                                objectName: "forumMoreSpinner"
                                anchors.centerIn: parent
                                visible: !ctl.loadMoreFailed
                                running: visible
                                implicitWidth: AppTheme.iconL
                                implicitHeight: AppTheme.iconL
                            }
                            AppButton {
                                objectName: "forumMoreRetry"
                                anchors.centerIn: parent
                                visible: ctl.loadMoreFailed
                                enabled: !ctl.loadingMore
                                leadingIcon: MaterialIcons.refresh
                                text: ctl.texts.retry
                                onClicked: ctl.retryLoadMore()
                            }
                        }
                    }
                }
                // The wide layout's second column.
                Flickable {
                    visible: screen.wide
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    contentHeight: side.implicitHeight
                    clip: true
                    Column {
                        id: side
                        width: parent.width - 2 * AppTheme.spaceM
                        x: AppTheme.spaceM
                        topPadding: AppTheme.spaceS
                        spacing: AppTheme.spaceS
                        ForumSection {
                            width: parent.width
                            title: ctl.texts.description
                            expanded: true
                            Label {
                                width: parent.width
                                text: ctl.forumLoaded ? ctl.forum.description : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                            }
                        }
                        ForumJoinCard {
                            visible: !ctl.joined
                            width: parent.width
                            label: ctl.texts.joinForum
                            onJoinRequested: ctl.join()
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "forumNewPostButton"
        visible: !screen.embedded && ctl.canPost && ctl.forumLoaded && !ctl.loading
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceL
        highlighted: true
        contentItem: IconGlyph { text: MaterialIcons.edit; color: AppTheme.colors.onPrimary }
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: ctl.texts.newPost
        onClicked: ctl.openNewPost()
    }
    Button {
        objectName: "forumBackToBottom"
        visible: !screen.embedded && ctl.showBackToBottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: AppTheme.spaceM
        anchors.bottomMargin: 84
        text: ctl.texts.backToBottom
        icon.width: 0
        onClicked: postList.positionViewAtEnd()
    }

    function openMembers() {
        const sheet = membersSheet.createObject(screen, {
            forumId: screen.forumId, myMember: ctl.myMemberRow(), members: ctl.memberRows()
        })
        sheet.closed.connect(() => { sheet.destroy(); ctl.reload(false) })
        sheet.open()
    }
    Component {
        id: membersSheet
        ForumMembersSheet { }
    }

    function openEdit() {
        if (!ctl.forumLoaded)
            return
        editDialog.nameError = ""
        editDialog.name = ctl.forum.name
        editDialog.description = ctl.forum.description
        editDialog.open()
    }
    ForumFormDialog {
        id: editDialog
        objectName: "forumEditDialog"
        title: ctl.texts.editForum
        nameLabel: ctl.texts.title
        descriptionLabel: ctl.texts.descriptionOptional
        cancelLabel: ctl.texts.cancel
        confirmLabel: ctl.texts.save
        onConfirmed: (name, description) => {
            nameError = ctl.saveForumEdit(name, description)
            if (nameError === "")
                close()
        }
    }

    function openPin() {
        const rows = ctl.pinRows()
        if (rows.length === 0)
            return
        pinSheet.rows = rows
        pinSheet.open()
    }
    ForumPinSheet {
        id: pinSheet
        title: ctl.texts.pinPost
        closeLabel: ctl.texts.close
        onChosen: postId => ctl.pin(postId)
    }

    // A card's "Report": a report ticket about the post.
    function openReport(targetId, targetType, title) {
        ticketDialog.initialType = "report"
        ticketDialog.initialTitle = title
        ticketDialog.targetId = targetId
        ticketDialog.targetType = targetType
        ticketDialog.open()
    }
    TicketDialog { id: ticketDialog }
}
