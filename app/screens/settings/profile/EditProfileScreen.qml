import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.settings

// "/profile/edit": the signed-in user's avatar, e-mail, privacy switches, bio and introduction;
// Save Changes sends only what differs.
Page {
    id: screen
    objectName: "editProfileScreen"
    property AppRouter router
    property var args: ({})
    property string location

    EditProfileState {
        id: ctl
        onCloseRequested: if (screen.router) screen.router.pop()
    }
    readonly property var t: ctl.texts

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: ToolBar {
        visible: ctl.loaded
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            ToolButton {
                objectName: "editProfileClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.t.close
                onClicked: if (screen.router) screen.router.pop()
            }
            Label {
                Layout.fillWidth: true
                text: screen.t.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
        }
    }

    BusyIndicator {
        objectName: "editProfileLoading"
        anchors.centerIn: parent
        visible: !ctl.loaded
        running: visible
    }

    Flickable {
        anchors.fill: parent
        visible: ctl.loaded
        contentHeight: form.implicitHeight + 16
        clip: true
        ColumnLayout {
            id: form
            x: 24
            width: Math.min(640, screen.width - 48)
            spacing: AppTheme.spaceM

            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                Layout.bottomMargin: 32
                implicitWidth: 126
                implicitHeight: 126
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(AppTheme.colors.primary.r, AppTheme.colors.primary.g, AppTheme.colors.primary.b, 0.2)
                }
                UserAvatar {
                    objectName: "editProfileAvatar"
                    anchors.centerIn: parent
                    avatarRadius: 60
                    url: ctl.pendingAvatar !== "" ? ctl.pendingAvatar : ctl.avatarUrl
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 32
                    height: 32
                    radius: 16
                    color: AppTheme.colors.primary
                    IconGlyph { anchors.centerIn: parent; text: MaterialIcons.edit; size: AppTheme.iconXs; color: AppTheme.colors.onPrimary }
                }
                TapHandler { onTapped: avatarMenu.open() }
            }

            Label { text: screen.t.heading; textFormat: Text.PlainText; font.weight: Font.DemiBold; color: AppTheme.colors.primary }
            TextField {
                objectName: "editProfileUsername"
                Layout.fillWidth: true
                readOnly: true
                text: "@" + ctl.username
                Accessible.name: placeholderText
                placeholderText: screen.t.username
            }
            Label { text: screen.t.usernameNote; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeSmall; color: AppTheme.colors.onSurfaceVariant }
            TextField {
                objectName: "editProfileEmail"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: screen.t.email
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: ctl.email
                onTextEdited: ctl.email = text
            }
            Repeater {
                model: [
                    { key: "publicEmail", title: screen.t.publicEmail, note: screen.t.publicEmailNote },
                    { key: "showReadStatus", title: screen.t.readStatus, note: screen.t.readStatusNote },
                    { key: "showOnlineStatus", title: screen.t.onlineStatus, note: screen.t.onlineStatusNote }
                ]
                delegate: RowLayout {
                    id: switchRow
                    required property var modelData
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: switchRow.modelData.title; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                        Label {
                            Layout.fillWidth: true
                            text: switchRow.modelData.note
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    Switch {
                        objectName: "editProfile_" + switchRow.modelData.key
                        checked: ctl[switchRow.modelData.key]
                        onToggled: ctl[switchRow.modelData.key] = checked
                    }
                }
            }
            TextField {
                objectName: "editProfileBio"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: screen.t.bioHint
                text: ctl.sign
                onTextEdited: ctl.sign = text
            }
            TextArea {
                objectName: "editProfileIntroduction"
                Layout.fillWidth: true
                Layout.maximumHeight: 6 * font.pixelSize * 1.5 + topPadding + bottomPadding
                Accessible.name: placeholderText
                placeholderText: screen.t.introductionHint
                wrapMode: TextEdit.Wrap
                text: ctl.introduction
                textFormat: TextEdit.PlainText
                onTextChanged: if (text !== ctl.introduction) ctl.introduction = text
            }
            AppButton {
                objectName: "editProfileChangePassword"
                kind: "outlined"
                leadingIcon: MaterialIcons.lock
                text: screen.t.changePassword
                onClicked: if (screen.router) screen.router.push("/change-password")
            }
            AppButton {
                objectName: "editProfileSave"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                kind: "filled"
                enabled: !ctl.saving
                leadingIcon: ctl.saving ? "" : MaterialIcons.check
                text: ctl.saving ? "" : screen.t.save
                onClicked: ctl.save()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: ctl.saving
                    running: visible
                }
            }
        }
    }

    // "Avatar": change, and remove only for a picked picture not sent yet.
    Dialog {
        id: avatarMenu
        objectName: "editProfileAvatarMenu"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 300
        title: screen.t.avatar
        contentItem: ColumnLayout {
            ItemDelegate {
                objectName: "editProfileChangeAvatar"
                Layout.fillWidth: true
                text: screen.t.changeAvatar
                onClicked: { avatarMenu.close(); ctl.pickAvatar() }
            }
            ItemDelegate {
                objectName: "editProfileRemoveAvatar"
                Layout.fillWidth: true
                visible: ctl.pendingAvatar !== ""
                text: screen.t.removeAvatar
                onClicked: { avatarMenu.close(); ctl.removePendingAvatar() }
            }
        }
    }
}
