import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.forum
import Pellmar.screens.forum

// The frame of every forum page. On a wide window: the forum home or one forum beside the routed
// page (a post), on the resizable sidebar whose width and collapse are kept under "forum"; the
// forum keeps its state while the posts beside it change. Otherwise the routed page alone.
Item {
    id: frame
    objectName: "forumSplitView"
    property var router: null
    // The routed page, as the router view builds it.
    property Component page: null
    readonly property alias splitState: layout

    ForumSplitState {
        id: layout
        objectName: "forumSplitState"
        location: frame.router ? frame.router.location : ""
        width: frame.Window.window ? frame.Window.window.width : frame.width
    }

    // The routed page alone.
    Loader {
        objectName: "forumRoutedAlone"
        anchors.fill: parent
        active: !layout.split
        sourceComponent: frame.page
    }

    ResizableSidebar {
        id: sidebar
        anchors.fill: parent
        visible: layout.split
        split: layout.detailVisible
        storageKey: "forum"
        handleLabel: layout.texts.dragToResize
        sidebar: masterPane
        detail: detailPane
        // The panes are handed over once both stand; the sidebar places them only on later changes.
        Component.onCompleted: place()
    }

    Item {
        id: masterPane
        objectName: "forumSplitMaster"
        // A forum keeps its screen while only its post changes: the key names the forum.
        readonly property string key: !layout.split ? ""
            : layout.master === "forum" ? "forum-" + layout.forumId : layout.master
        property string builtKey: ""
        onKeyChanged: {
            masterLoader.active = false
            builtKey = key
            masterLoader.active = key !== ""
        }
        Component.onCompleted: { builtKey = key; masterLoader.active = key !== "" }
        Loader {
            id: masterLoader
            objectName: "forumSplitMasterLoader"
            anchors.fill: parent
            active: false
            sourceComponent: layout.master === "home" ? homeMaster
                : layout.master === "forum" ? forumMaster : routedMaster
        }
    }

    Item {
        id: detailPane
        objectName: "forumSplitDetail"
        Loader {
            anchors.fill: parent
            active: layout.split && layout.detailVisible
            sourceComponent: layout.detail === "selectPost" ? selectPost : routedDetail
        }
    }

    Component {
        id: homeMaster
        ForumScreen {
            router: frame.router
            args: ({ embedded: layout.masterEmbedded })
        }
    }
    Component {
        id: forumMaster
        ForumDetailScreen {
            router: frame.router
            args: ({ forumId: layout.forumId, embedded: layout.masterEmbedded, selectedPostId: layout.postId })
        }
    }
    // The post shown alone, still inside its scope so it can return to the split.
    Component {
        id: routedMaster
        ForumSplitScope {
            objectName: "forumSplitScopeAlone"
            isFullScreen: layout.fullScreen
            onToggleFullScreenRequested: layout.toggleFullScreen(layout.postId)
            Loader { anchors.fill: parent; sourceComponent: frame.page }
        }
    }
    Component {
        id: routedDetail
        Item {
            ForumSplitScope {
                objectName: "forumSplitScope"
                anchors.fill: parent
                visible: layout.postId !== ""
                isFullScreen: layout.fullScreen
                onToggleFullScreenRequested: layout.toggleFullScreen(layout.postId)
                Loader { anchors.fill: parent; active: layout.postId !== ""; sourceComponent: frame.page }
            }
            Loader { anchors.fill: parent; active: layout.postId === ""; sourceComponent: frame.page }
        }
    }
    Component {
        id: selectPost
        Rectangle {
            color: AppTheme.colors.background
            Label {
                objectName: "splitPlaceholderText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: layout.texts.selectPost
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
