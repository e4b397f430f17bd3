import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat
import Pellmar.screens.social

// The friends sheet: every friend, online ones first as they were when it opened; presence
// changes update the subtitles and dots without moving a row.
SheetFrame {
    id: view
    objectName: "friendsListView"
    property alias section: sheet.section
    title: sheet.texts.friends

    FriendsSheetState { id: sheet }

    heightFactor: 0.8

    body: Component {
        // The list takes all the height the frame allows.
        Item {
            implicitHeight: view.maxHeight
            EmptyStateView {
                objectName: "friendsSheetEmpty"
                anchors.fill: parent
                visible: sheet.friends.count === 0
                icon: MaterialIcons.people
                title: sheet.texts.noFriends
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: sheet.friends.count > 0
                list: friendList
                refreshing: sheet.refreshing
                onRefresh: sheet.refresh()
                ListView {
                    id: friendList
                    objectName: "friendsSheetList"
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: sheet.friends
                    delegate: ItemDelegate {
                        id: row
                        required property string key
                        required property string name
                        required property var avatarUrl
                        required property var uid
                        required property string route
                        required property string subtitle
                        objectName: "friendRow_" + row.key
                        width: ListView.view.width
                        onClicked: view.closeRequested(row.route)
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceL
                            PresenceAvatar {
                                avatarRadius: 20
                                url: row.avatarUrl || ""
                                uid: row.uid
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: row.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: AppTheme.colors.onSurface
                                }
                                Label {
                                    objectName: "friendSubtitle"
                                    Layout.fillWidth: true
                                    text: row.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.typeCaption
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
