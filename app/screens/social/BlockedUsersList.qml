import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.social

// The blocked sheet: the blocked users as they were when it opened, each with its Unblock button.
SheetFrame {
    id: view
    objectName: "blockedUsersList"
    property alias section: sheet.section
    title: sheet.texts.blocked

    BlockedSheetState { id: sheet }

    heightFactor: 0.8

    body: Component {
        // The list takes all the height the frame allows.
        Item {
            implicitHeight: view.maxHeight
            EmptyStateView {
                objectName: "blockedSheetEmpty"
                anchors.fill: parent
                visible: sheet.blocked.count === 0
                icon: MaterialIcons.block
                title: sheet.texts.nobodyBlocked
            }
            ListView {
                id: blockedList
                objectName: "blockedSheetList"
                anchors.fill: parent
                visible: sheet.blocked.count > 0
                clip: true
                model: sheet.blocked
                delegate: ItemDelegate {
                    id: row
                    required property var uid
                    required property string name
                    required property string avatarUrl
                    required property string handle
                    required property string route
                    required property bool busy
                    objectName: "blockedRow_" + row.uid
                    width: ListView.view.width
                    onClicked: view.closeRequested(row.route)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceL
                        UserAvatar { avatarRadius: 20; url: row.avatarUrl }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                objectName: "blockedName"
                                Layout.fillWidth: true
                                text: row.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.handle
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        BusyIndicator {
                            objectName: "unblockBusy"
                            visible: row.busy
                            running: visible
                            Layout.preferredWidth: AppTheme.iconXs
                            Layout.preferredHeight: AppTheme.iconXs
                        }
                        AppButton {
                            objectName: "unblockButton"
                            visible: !row.busy
                            kind: "text"
                            text: sheet.texts.unblock
                            onClicked: sheet.unblock(row.uid)
                        }
                    }
                }
            }
        }
    }
}
