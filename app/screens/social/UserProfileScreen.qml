import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.shell
import Pellmar.screens.social

// "/user/:userId": a user's profile, the friendship with the signed-in user and its actions.
Page {
    id: screen
    objectName: "userProfileScreen"
    property AppRouter router
    // {userId}, given as the page is made; another id loads that user.
    required property var args
    property string location

    UserProfileState {
        id: ctl
        router: screen.router
        userId: screen.args && screen.args.userId !== undefined ? String(screen.args.userId) : ""
        onGreetingRequested: greetingDialog.open()
    }

    background: Rectangle { color: AppTheme.colors.background }

    // Loading and "User not found": a plain bar with the way back.
    ToolBar {
        id: plainBar
        visible: !ctl.hasProfile
        width: parent.width
        background: Rectangle { color: AppTheme.colors.surface }
        ToolButton {
            objectName: "profilePlainClose"
            contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
            onClicked: ctl.close()
        }
    }
    BusyIndicator {
        objectName: "profileLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ColumnLayout {
        objectName: "profileNotFound"
        anchors.centerIn: parent
        visible: !ctl.loading && !ctl.hasProfile && !ctl.invalidUser
        spacing: AppTheme.spaceM
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: ctl.texts.userNotFound
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "profileRetry"
            Layout.alignment: Qt.AlignHCenter
            kind: "text"
            text: ctl.texts.retry
            onClicked: ctl.load()
        }
    }

    // The route named nobody: said so, with the way back.
    ColumnLayout {
        objectName: "profileInvalid"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * AppTheme.spaceL)
        visible: ctl.invalidUser
        spacing: AppTheme.spaceM
        Label {
            objectName: "profileInvalidText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ctl.texts.invalidUser
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "profileInvalidBack"
            Layout.alignment: Qt.AlignHCenter
            kind: "text"
            text: ctl.texts.back
            onClicked: ctl.close()
        }
    }

    Flickable {
        id: scroller
        objectName: "profileScroll"
        anchors.fill: parent
        visible: ctl.hasProfile
        contentWidth: width
        contentHeight: headerSpace.height + body.implicitHeight + AppTheme.space3xl
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item { id: headerSpace; width: parent.width; height: 160 }

        ColumnLayout {
            id: body
            y: headerSpace.height
            x: Math.max(AppTheme.spaceL, (scroller.width - width) / 2)
            width: Math.min(720, scroller.width - 2 * AppTheme.spaceL)
            spacing: AppTheme.spaceL

            // The header: the ringed avatar, the name and the handle.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: -36
                implicitWidth: 2 * 72 + 8
                implicitHeight: implicitWidth
                radius: width / 2
                color: AppTheme.colors.surface
                UserAvatar {
                    objectName: "profileAvatar"
                    anchors.centerIn: parent
                    avatarRadius: 72
                    url: ctl.avatarUrl
                }
            }
            Label {
                objectName: "profileName"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: body.width
                text: ctl.username
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: AppTheme.typeHeadlineSmall
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "profileHandle"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: -AppTheme.spaceS
                Layout.maximumWidth: body.width
                text: "@" + ctl.username
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.colors.onSurfaceVariant
            }

            // The action row.
            ProfileActionButton {
                objectName: "profileAddFriend"
                Layout.fillWidth: true
                visible: ctl.actionRow === "addFriend"
                enabled: !ctl.sending
                text: ctl.texts.addFriend
                glyph: MaterialIcons.personAdd
                busy: ctl.sending
                onClicked: ctl.addFriend()
            }
            ProfileActionButton {
                objectName: "profileBlockedByPeer"
                Layout.fillWidth: true
                visible: ctl.actionRow === "blockedByPeer"
                enabled: false
                glyph: MaterialIcons.block
                text: ctl.texts.blockedByPeer
            }
            ProfileActionButton {
                objectName: "profileSendMessage"
                Layout.fillWidth: true
                visible: ctl.actionRow === "sendMessage"
                glyph: MaterialIcons.chat
                text: ctl.texts.sendMessage
                onClicked: ctl.sendMessage()
            }

            ProfileCard {
                objectName: "profileSignCard"
                Layout.fillWidth: true
                visible: ctl.sign !== ""
                title: ctl.texts.personalSign
                Label {
                    objectName: "profileSign"
                    width: parent.width
                    text: "\"" + ctl.sign + "\""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.italic: true
                    color: AppTheme.colors.onSurface
                }
            }

            ProfileCard {
                objectName: "profileInfoCard"
                Layout.fillWidth: true
                Column {
                    width: parent.width
                    ProfileInfoRow {
                        objectName: "profileUidRow"
                        width: parent.width
                        glyph: MaterialIcons.person
                        label: ctl.texts.userId
                        value: ctl.profileUid
                        copyable: true
                        onClicked: ctl.copyUid()
                    }
                    ProfileInfoRow {
                        objectName: "profileEmailRow"
                        width: parent.width
                        visible: ctl.email !== ""
                        glyph: MaterialIcons.mail
                        label: ctl.texts.email
                        value: ctl.email
                        copyable: true
                        onClicked: ctl.copyEmail()
                    }
                    ProfileInfoRow {
                        objectName: "profileJoinedRow"
                        width: parent.width
                        glyph: MaterialIcons.calendarEvent
                        label: ctl.texts.joined
                        value: ctl.joined
                    }
                }
            }

            ProfileCard {
                objectName: "profileIntroductionCard"
                Layout.fillWidth: true
                visible: ctl.introduction !== ""
                title: ctl.texts.introduction
                // Markdown as in chat while rendering is on (raw HTML stays text), else plain text.
                Loader {
                    width: parent.width
                    sourceComponent: ctl.markdownIntroduction ? markdownIntroduction : plainIntroduction
                }
                Component {
                    id: markdownIntroduction
                    MarkdownMessageBody {
                        objectName: "profileIntroduction"
                        text: ctl.introduction
                        selectable: true
                        router: screen.router
                    }
                }
                Component {
                    id: plainIntroduction
                    Label {
                        objectName: "profileIntroduction"
                        text: ctl.introduction
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onSurface
                    }
                }
            }
        }
    }

    // The collapsing header: 160 high at the top, down to the bar's height as the body scrolls.
    Rectangle {
        id: headerBar
        objectName: "profileHeaderBar"
        visible: ctl.hasProfile
        width: parent.width
        height: Math.max(56, 160 - scroller.contentY)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.colors.primaryContainer }
            GradientStop { position: 1; color: AppTheme.colors.tertiaryContainer }
        }
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 56
            ToolButton {
                objectName: "profileClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onPrimaryContainer }
                onClicked: ctl.close()
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "profileShare"
                contentItem: IconGlyph { text: MaterialIcons.share; color: AppTheme.colors.onPrimaryContainer }
                onClicked: ctl.share()
            }
            ToolButton {
                objectName: "profileMenuButton"
                visible: ctl.showMenu
                contentItem: IconGlyph { text: MaterialIcons.moreVert; color: AppTheme.colors.onPrimaryContainer }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.more
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: parent.height
                    MenuItem {
                        objectName: "profileMenuItem"
                        text: ctl.menuAction === "unblock" ? ctl.texts.unblock : ctl.texts.block
                        onTriggered: ctl.menuAction === "unblock" ? ctl.unblock() : ctl.block()
                    }
                }
            }
        }
    }

    TextInputDialog {
        id: greetingDialog
        objectName: "greetingDialog"
        parent: Overlay.overlay
        title: ctl.texts.addFriend
        hint: ctl.texts.sayHello
        cancelLabel: ctl.texts.cancel
        confirmLabel: ctl.texts.addFriend
        icon: MaterialIcons.personAdd
        maxLines: 3
        allowEmpty: true
        onSubmitted: text => ctl.sendFriendRequest(text)
    }
}
