import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.settings
import Pellmar.screens.social

// "/account": the signed-in user's card, dashboard and friends, the entries to the account's
// pages, About, Debug Options and Logout; without a profile the way to register or log in.
Page {
    id: screen
    objectName: "accountTab"
    property AppRouter router
    property var args: ({})
    property string location

    AccountTabState { id: tab; router: screen.router }
    readonly property var t: tab.texts
    Component.onCompleted: tab.start()

    background: Rectangle { color: AppTheme.current.pageBackground }

    function open(route) { if (screen.router) screen.router.push(route) }

    header: ToolBar {
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: AppTheme.spaceL
            visible: !tab.hasProfile
            text: screen.t.account
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeTitle
            font.weight: Font.DemiBold
            color: AppTheme.colors.onSurface
        }
    }

    component Entry: ItemDelegate {
        id: entry
        property string glyph
        property string title
        property string subtitle
        property string badge
        Layout.fillWidth: true
        Accessible.name: entry.title
        contentItem: RowLayout {
            spacing: AppTheme.spaceM
            Item {
                implicitWidth: AppTheme.iconS
                implicitHeight: AppTheme.iconS
                IconGlyph { anchors.centerIn: parent; text: entry.glyph; size: AppTheme.iconS; color: AppTheme.colors.primary }
                Rectangle {
                    objectName: "entryBadge"
                    visible: entry.badge !== ""
                    x: parent.width - width / 2
                    y: -height / 3
                    height: 16
                    width: Math.max(16, badgeLabel.implicitWidth + 8)
                    radius: 8
                    color: AppTheme.colors.error
                    Label {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: entry.badge
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: AppTheme.colors.onError
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { Layout.fillWidth: true; text: entry.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurface }
                Label {
                    objectName: "entrySubtitle"
                    visible: entry.subtitle !== ""
                    text: entry.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.primary
                }
            }
            IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
        }
    }

    component SignedOutCard: ItemDelegate {
        id: outCard
        property string glyph
        property string title
        property string line
        Layout.fillWidth: true
        background: Rectangle { radius: 12; color: AppTheme.colors.surfaceContainerHighest }
        contentItem: RowLayout {
            spacing: AppTheme.spaceL
            IconGlyph { text: outCard.glyph; size: AppTheme.iconL; color: AppTheme.colors.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: outCard.title; textFormat: Text.PlainText; font.weight: Font.Bold; color: AppTheme.colors.onSurface }
                Label { Layout.fillWidth: true; text: outCard.line; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurfaceVariant }
            }
        }
    }

    // Signed out: register or log in, About and Settings.
    ColumnLayout {
        objectName: "accountSignedOut"
        visible: !tab.hasProfile
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 32)
        spacing: AppTheme.spaceM
        SignedOutCard {
            objectName: "accountCreate"
            glyph: MaterialIcons.personAdd
            title: screen.t.createAccount
            line: screen.t.createAccountLine
            onClicked: screen.open("/register")
        }
        SignedOutCard {
            objectName: "accountLogin"
            glyph: MaterialIcons.login
            title: screen.t.login
            line: screen.t.loginLine
            onClicked: screen.open("/login")
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            ToolButton {
                objectName: "accountSignedOutAbout"
                contentItem: IconGlyph { text: MaterialIcons.info; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.t.about
                onClicked: screen.open("/about")
            }
            ToolButton {
                objectName: "accountSignedOutSettings"
                contentItem: IconGlyph { text: MaterialIcons.settings; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.t.settings
                onClicked: screen.open("/settings")
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "accountSignedIn"
        visible: tab.hasProfile
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            width: Math.min(600, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: AppTheme.spaceM

            // The profile card.
            Rectangle {
                id: profileCard
                objectName: "accountProfileCard"
                Layout.fillWidth: true
                readonly property bool withBanner: tab.profile.avatarUrl !== undefined && tab.profile.avatarUrl !== ""
                implicitHeight: cardColumn.implicitHeight + (withBanner ? banner.height + 40 : 0) + 32
                radius: 16
                color: AppTheme.colors.surface
                clip: true
                Rectangle {
                    id: banner
                    objectName: "accountBanner"
                    visible: parent.withBanner
                    width: parent.width
                    height: visible ? width / 2.2857142857142856 : 0
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.colors.primaryContainer }
                        GradientStop { position: 1; color: AppTheme.colors.tertiaryContainer }
                    }
                }
                UserAvatar {
                    objectName: "accountBigAvatar"
                    visible: parent.withBanner
                    x: 16
                    y: banner.height - 2 * avatarRadius + 24
                    url: tab.profile.avatarUrl || ""
                    avatarRadius: 32
                    TapHandler { onTapped: screen.open("/user/" + tab.profile.uid) }
                }
                ColumnLayout {
                    id: cardColumn
                    x: 16
                    y: (parent.withBanner ? banner.height + 40 : 0) + 16
                    width: parent.width - 32
                    spacing: AppTheme.spaceS
                    // The whole card's width, so the name is cut only where the card ends.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceM
                        UserAvatar {
                            objectName: "accountSmallAvatar"
                            visible: !profileCard.withBanner
                            avatarRadius: 24
                            TapHandler { onTapped: screen.open("/user/" + tab.profile.uid) }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            UserNameLabel { Layout.fillWidth: true; profile: tab.profile }
                            Flow {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceS
                                Label {
                                    text: "@" + (tab.profile.username || "")
                                    textFormat: Text.PlainText
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                Rectangle {
                                    id: chip
                                    objectName: "accountRoleChip"
                                    readonly property string look: tab.profile.roleLook || "user"
                                    readonly property color fill: look === "root" ? AppTheme.colors.errorContainer
                                        : look === "admin" ? AppTheme.colors.primaryContainer
                                        : look === "banned" ? "#9e9e9e" : AppTheme.colors.secondaryContainer
                                    readonly property color ink: look === "root" ? AppTheme.colors.onErrorContainer
                                        : look === "admin" ? AppTheme.colors.onPrimaryContainer
                                        : look === "banned" ? "#ffffff" : AppTheme.colors.onSecondaryContainer
                                    height: 22
                                    width: chipRow.implicitWidth + 16
                                    radius: height / 2
                                    color: fill
                                    Row {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        IconGlyph {
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 13
                                            color: chip.ink
                                            text: chip.look === "root" ? MaterialIcons.star
                                                : chip.look === "admin" ? MaterialIcons.adminPanelSettings
                                                : chip.look === "banned" ? MaterialIcons.block : MaterialIcons.person
                                        }
                                        Label {
                                            objectName: "accountRoleText"
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: tab.profile.roleText || ""
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: chip.ink
                                        }
                                    }
                                }
                            }
                        }
                    }
                    SignatureEditorDialog {
                        Layout.fillWidth: true
                        signature: tab.profile.sign || ""
                        texts: screen.t
                        onSave: text => tab.saveSignature(text)
                    }
                }
            }

            HomeDashboard { Layout.fillWidth: true; router: screen.router }
            AccountFriendsSection { Layout.fillWidth: true; router: screen.router }

            Entry { objectName: "accountUpdateProfile"; glyph: MaterialIcons.edit; title: screen.t.updateProfile; onClicked: screen.open("/profile/edit") }
            Entry { objectName: "accountAppSettings"; glyph: MaterialIcons.settings; title: screen.t.appSettings; onClicked: screen.open("/settings") }
            Entry {
                objectName: "accountHelp"
                glyph: MaterialIcons.confirmationNumber
                title: screen.t.help
                subtitle: tab.helpSubtitle
                onClicked: tab.openHelpAndFeedback()
            }
            Entry { objectName: "accountSessionDevices"; glyph: MaterialIcons.devices; title: screen.t.sessionDevices; onClicked: screen.open("/session-devices") }
            Entry { objectName: "accountLockNow"; glyph: MaterialIcons.lock; title: screen.t.lockNow; opacity: tab.lockAvailable ? 1 : 0.5; onClicked: tab.lockNow() }
            Entry { objectName: "accountStorage"; glyph: MaterialIcons.archive; title: screen.t.storage; onClicked: screen.open("/storage/cloud") }
            Entry { objectName: "accountStickers"; glyph: MaterialIcons.insertEmoticon; title: screen.t.stickers; onClicked: screen.open("/stickers") }
            Entry { objectName: "accountMyPacks"; glyph: MaterialIcons.stars; title: screen.t.myPacks; onClicked: screen.open("/stickers/mine") }
            Entry { objectName: "accountAdmin"; visible: tab.admin; glyph: MaterialIcons.adminPanelSettings; title: screen.t.admin; onClicked: screen.open("/admin") }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }
            Entry { objectName: "accountNotifications"; glyph: MaterialIcons.notifications; title: screen.t.notifications; badge: tab.badgeText; onClicked: screen.open("/notifications") }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }
            Entry { objectName: "accountAbout"; glyph: MaterialIcons.info; title: screen.t.about; onClicked: screen.open("/about") }
            Entry { objectName: "accountDebugOptions"; glyph: MaterialIcons.settings; title: screen.t.debugOptions; onClicked: debugOptions.open() }
            Entry { objectName: "accountLogout"; glyph: MaterialIcons.exitToApp; title: screen.t.logout; onClicked: tab.confirmLogout() }
        }
    }

    DebugOptionsPage { id: debugOptions }
}
