import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// The forum home's list of forums; with none, the empty state when there is a text for it.
Item {
    id: view
    objectName: "forumListView"
    property var forums // a ForumListModel
    property string emptyText
    signal forumTapped(var forum)

    readonly property bool empty: !forums || forums.count === 0

    EmptyStateView {
        objectName: "forumListEmpty"
        anchors.fill: parent
        visible: view.empty && view.emptyText !== ""
        icon: MaterialIcons.forum
        title: view.emptyText
    }
    ListView {
        objectName: "forumList"
        anchors.fill: parent
        visible: !view.empty
        topMargin: AppTheme.spaceS
        bottomMargin: AppTheme.spaceS
        spacing: AppTheme.spaceXs
        model: view.forums
        delegate: Item {
            required property int index
            required property string name
            required property string description
            required property string avatarUrl
            width: ListView.view.width
            height: tile.implicitHeight
            ForumListTile {
                id: tile
                objectName: "forumListTile" + parent.index
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(540, parent.width - 2 * AppTheme.spaceS)
                name: parent.name
                description: parent.description
                avatarUrl: parent.avatarUrl
                onTapped: view.forumTapped(view.forums.forumAt(parent.index))
            }
        }
    }
}
