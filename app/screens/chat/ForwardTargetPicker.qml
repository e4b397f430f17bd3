import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.chat

// Where a message is forwarded to: the user's contacts and group chats, filtered by a search
// text; a tap asks, forwards, then offers to stay or to open that chat.
ThemeScope {
    id: screen
    objectName: "forwardTargetPicker"
    property AppRouter router
    property var args: ({})
    property string location

    ForwardTargetPickerState {
        id: picker
        objectName: "forwardPickerState"
        router: screen.router
        message: screen.args.message
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.colors.surface }
            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: AppTheme.spaceL
                spacing: AppTheme.spaceXs
                ToolButton {
                    objectName: "forwardCloseButton"
                    text: MaterialIcons.windowClose
                    font.family: MaterialIcons.family
                    font.pixelSize: AppTheme.iconS
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: picker.texts.cancel
                    onClicked: picker.close()
                }
                Label {
                    objectName: "forwardTitle"
                    Layout.fillWidth: true
                    text: picker.texts.title
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
            }
        }

        TextField {
            id: search
            objectName: "forwardSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            Accessible.name: placeholderText
            placeholderText: picker.texts.searchHint
            leftPadding: AppTheme.iconM + 2 * AppTheme.spaceM
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            onTextChanged: picker.query = text
            onAccepted: picker.query = text
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                color: AppTheme.colors.onSurfaceVariant
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "forwardSending"
                anchors.centerIn: parent
                visible: picker.sending
                running: visible
            }

            ListView {
                id: list
                objectName: "forwardTargets"
                anchors.fill: parent
                visible: !picker.sending
                clip: true
                model: picker.targets
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string roomKey
                    required property string name
                    required property string avatarUrl
                    required property bool isGroup
                    objectName: "forwardTarget_" + roomKey
                    width: ListView.view.width
                    enabled: !picker.sending
                    leftPadding: AppTheme.spaceL
                    rightPadding: AppTheme.spaceL
                    onClicked: picker.tapTarget(roomKey)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceL
                        UserAvatar {
                            avatarRadius: 24
                            url: row.avatarUrl
                            icon: row.isGroup ? MaterialIcons.group : MaterialIcons.person
                        }
                        Label {
                            objectName: "forwardTargetName"
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        IconGlyph {
                            text: row.isGroup ? MaterialIcons.group : MaterialIcons.person
                            size: AppTheme.iconXs
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    // Past the avatar, as the rows' text starts there.
                    Rectangle {
                        visible: row.index < list.count - 1
                        x: AppTheme.spaceL + 48 + AppTheme.spaceL
                        width: parent.width - x
                        anchors.bottom: parent.bottom
                        height: 1
                        color: AppTheme.colors.outlineVariant
                    }
                }
            }

            EmptyStateView {
                objectName: "forwardEmpty"
                anchors.fill: parent
                visible: !picker.sending && list.count === 0
                icon: MaterialIcons.search
                title: picker.emptyText
            }
        }
    }
}
