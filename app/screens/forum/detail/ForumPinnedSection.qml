import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum
import Pellmar.screens.forum

// The pinned posts: a horizontal pager of cards, one page each, with a dot per page for two or more.
ForumSection {
    id: section
    objectName: "forumPinnedSection"
    property ForumDetailState detail
    property var router: null
    signal postTapped(string postId)
    signal reportRequested(string targetId, string targetType, string title)
    title: detail ? detail.texts.pinnedPosts : ""
    icon: MaterialIcons.pushPin
    expanded: true

    Column {
        width: parent.width
        spacing: AppTheme.spaceS
        ListView {
            id: pager
            objectName: "forumPinnedPager"
            width: parent.width
            height: Math.min(420, Math.max(300, 0.42 * (Window.window ? Window.window.height : 700)))
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            clip: true
            model: section.detail ? section.detail.pinnedPosts : null
            onCurrentIndexChanged: if (section.detail) section.detail.pinnedIndex = currentIndex
            delegate: Flickable {
                id: page
                required property string postId
                required property var post
                width: pager.width
                height: pager.height
                contentHeight: pinnedCard.implicitHeight
                clip: true
                ForumPostCard {
                    id: pinnedCard
                    objectName: "forumPinnedCard_" + page.postId
                    width: page.width
                    post: page.post
                    profiles: section.detail.profiles
                    selected: page.postId === section.detail.selectedPostId
                    // A call records no dependency: reading forumLoaded makes a reload's new rights
                    // reach the cards already built.
                    canManage: section.detail.forumLoaded && section.detail.canManagePost(page.postId)
                    renderMarkdown: section.detail.markdownEnabled
                    router: section.router
                    onTapped: section.postTapped(page.postId)
                    onDeleteRequested: section.detail.deletePost(page.postId)
                    onReportRequested: (targetId, targetType) => section.reportRequested(targetId, targetType, pinnedCard.cardState.texts.report)
                }
            }
        }
        Row {
            objectName: "forumPinnedDots"
            visible: pager.count > 1
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.spaceXs
            Repeater {
                model: pager.count
                Rectangle {
                    required property int index
                    readonly property bool current: index === Math.max(0, Math.min(pager.count - 1, section.detail.pinnedIndex))
                    width: current ? 16 : 6
                    height: 6
                    radius: 3
                    color: current ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
                    Behavior on width { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 150 } }
                }
            }
        }
    }
}
