import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.groups

// A group's members and, by the viewer's role, its settings, join requests, avatar, ownership,
// leaving and dissolving. Pushed over the chat info page; closes with nothing, or with
// {route} when a member's profile is to open.
Page {
    id: page
    objectName: "groupManagementPage"
    property var gid: 0
    property string groupName
    property var router: null
    readonly property alias managementState: ctl
    signal closeRequested(var result)
    background: Rectangle { color: AppTheme.colors.background }

    GroupManagementState {
        id: ctl
        objectName: "groupManagementState"
        router: page.router
        groupName: page.groupName
        onTextRequested: prompt => {
            textDialog.title = prompt.title
            textDialog.hint = prompt.hint
            textDialog.confirmLabel = prompt.confirmLabel
            textDialog.initialText = prompt.initialText || ""
            textDialog.maxLines = prompt.maxLines
            textDialog.allowEmpty = prompt.allowEmpty
            textDialog.icon = prompt.icon
            textDialog.open()
        }
        onOwnerPickRequested: candidates => {
            ownerSheet.candidates = candidates
            ownerSheet.open()
        }
        onCloseRequested: page.closeRequested(undefined)
    }
    Component.onCompleted: ctl.gid = Number(page.gid)

    header: ToolBar {
        objectName: "groupManagementHeader"
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceXs
            ToolButton {
                objectName: "groupManagementBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.back
                onClicked: page.closeRequested(undefined)
            }
            Label {
                Layout.fillWidth: true
                text: ctl.groupName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }

    BusyIndicator {
        objectName: "groupManagementLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ErrorStateView {
        objectName: "groupManagementError"
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadFailed
        message: ctl.texts.failedToLoad
        retryLabel: ctl.texts.retry
        onRetry: ctl.load(false)
    }

    // Made once a load is in, so the switches start where the group's settings stand.
    Loader {
        objectName: "groupManagementContent"
        anchors.fill: parent
        active: !ctl.loading && !ctl.loadFailed
        sourceComponent: Component {
            Flickable {
                id: scroller
                objectName: "groupManagementList"
                contentWidth: width
                contentHeight: column.implicitHeight + AppTheme.space3xl
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    width: Math.min(scroller.width, 720)
                    x: (scroller.width - width) / 2
                    spacing: 0

                    // The group's picture with the camera badge that changes it.
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: AppTheme.spaceXxl
                        Layout.bottomMargin: AppTheme.spaceL
                        implicitWidth: 96
                        implicitHeight: 96
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: AppTheme.colors.primaryContainer
                            clip: true
                            UserAvatar {
                                objectName: "groupManagementAvatar"
                                anchors.centerIn: parent
                                url: ctl.avatarUrl
                                avatarRadius: 48
                                icon: MaterialIcons.group
                            }
                        }
                        RoundButton {
                            objectName: "groupAvatarBadge"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 32
                            height: 32
                            padding: 0
                            Material.background: AppTheme.colors.primary
                            contentItem: IconGlyph {
                                text: MaterialIcons.photoCamera
                                size: AppTheme.iconXxs
                                color: AppTheme.colors.onPrimary
                                horizontalAlignment: Text.AlignHCenter
                            }
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: ctl.texts.changeAvatar
                            onClicked: ctl.uploadAvatar()
                        }
                    }

                    // The owner's settings and features.
                    ColumnLayout {
                        objectName: "groupSettingsSection"
                        Layout.fillWidth: true
                        visible: ctl.isOwner
                        spacing: 0
                        SectionTitle { text: ctl.texts.groupSettings }
                        ItemDelegate {
                            objectName: "groupIntroductionTile"
                            Layout.fillWidth: true
                            contentItem: TileText {
                                title: ctl.texts.introduction
                                subtitle: ctl.introduction.trim() !== "" ? ctl.introduction : ctl.texts.introductionHint
                                chevron: true
                            }
                            onClicked: ctl.editIntroduction()
                        }
                        ItemDelegate {
                            objectName: "groupJoinHintTile"
                            Layout.fillWidth: true
                            contentItem: TileText {
                                title: ctl.texts.joinHint
                                subtitle: ctl.enterHint.trim() !== "" ? ctl.enterHint : ctl.texts.joinHintHint
                                chevron: true
                            }
                            onClicked: ctl.editJoinHint()
                        }
                        Repeater {
                            model: [{ key: "allow_direct_join", title: "allowDirectJoin", hint: "allowDirectJoinHint", section: "" },
                                    { key: "require_review", title: "requireReview", hint: "requireReviewHint", section: "" },
                                    { key: "essence_enabled", title: "essence", hint: "essenceHint", section: "groupFeatures" },
                                    { key: "public_messages", title: "publicMessages", hint: "publicMessagesHint", section: "" }]
                            delegate: ColumnLayout {
                                id: switchRow
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 0
                                MenuSeparator { Layout.fillWidth: true; visible: switchRow.modelData.section !== "" }
                                SectionTitle {
                                    visible: switchRow.modelData.section !== ""
                                    text: ctl.texts[switchRow.modelData.section] || ""
                                }
                                SwitchDelegate {
                                    objectName: "groupSwitch_" + switchRow.modelData.key
                                    Layout.fillWidth: true
                                    // The text puts the indicator at the row's end; the content item shows it.
                                    text: ctl.texts[switchRow.modelData.title]
                                    checked: !!ctl.switches[switchRow.modelData.key]
                                    enabled: ctl.pendingKeys.indexOf(switchRow.modelData.key) < 0
                                    contentItem: TileText {
                                        title: ctl.texts[switchRow.modelData.title]
                                        subtitle: ctl.texts[switchRow.modelData.hint]
                                        rightPadding: 56
                                    }
                                    // The state decides the position; the click only asks for the change.
                                    onToggled: {
                                        const wanted = checked
                                        checked = Qt.binding(() => !!ctl.switches[switchRow.modelData.key])
                                        ctl.toggleSetting(switchRow.modelData.key, wanted)
                                    }
                                }
                            }
                        }
                        MenuSeparator { Layout.fillWidth: true }
                    }

                    // Members.
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: AppTheme.spaceL
                        Layout.rightMargin: AppTheme.spaceS
                        SectionTitle {
                            Layout.fillWidth: true
                            Layout.leftMargin: 0
                            text: ctl.texts.members + " (" + ctl.members.count + ")"
                        }
                        AppButton {
                            objectName: "groupInviteButton"
                            kind: "text"
                            leadingIcon: MaterialIcons.personAdd
                            text: ctl.texts.inviteMember
                            onClicked: ctl.inviteMember()
                        }
                    }
                    Repeater {
                        objectName: "groupMemberRows"
                        model: ctl.members
                        delegate: ItemDelegate {
                            id: memberRow
                            required property var model
                            objectName: "groupMember_" + model.uid
                            Layout.fillWidth: true
                            onClicked: page.closeRequested({ route: "/user/" + memberRow.model.uid })
                            contentItem: RowLayout {
                                spacing: AppTheme.spaceM
                                Rectangle {
                                    implicitWidth: 40
                                    implicitHeight: 40
                                    radius: 20
                                    color: AppTheme.colors.secondaryContainer
                                    clip: true
                                    UserAvatar {
                                        objectName: "groupMemberAvatar"
                                        anchors.centerIn: parent
                                        url: memberRow.model.avatarUrl
                                        avatarRadius: 20
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: memberRow.model.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: AppTheme.colors.onSurface
                                    }
                                    Label {
                                        visible: memberRow.model.subtitle !== ""
                                        text: memberRow.model.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.typeSmall
                                        color: AppTheme.colors.primary
                                    }
                                }
                                IconGlyph {
                                    visible: !memberRow.model.hasMenu && memberRow.model.role !== "member"
                                    text: memberRow.model.role === "owner" ? MaterialIcons.stars : MaterialIcons.adminPanelSettings
                                    size: AppTheme.iconXs
                                    color: AppTheme.colors.primary
                                }
                                ToolButton {
                                    objectName: "groupMemberMenu"
                                    visible: memberRow.model.hasMenu
                                    contentItem: IconGlyph { text: MaterialIcons.moreVert; color: AppTheme.colors.onSurfaceVariant }
                                    ToolTip.visible: hovered
                                    Accessible.name: ToolTip.text
                                    ToolTip.text: ctl.texts.memberMenu
                                    onClicked: memberMenu.popup()
                                    Menu {
                                        id: memberMenu
                                        MenuItem {
                                            text: memberRow.model.role === "admin" ? ctl.texts.removeAdmin : ctl.texts.setAdmin
                                            onTriggered: ctl.toggleAdmin(memberRow.model.uid, memberRow.model.role === "admin")
                                        }
                                        MenuItem {
                                            text: ctl.texts.transferOwnership
                                            onTriggered: ctl.transferOwnership(memberRow.model.uid)
                                        }
                                        MenuItem {
                                            text: ctl.texts.removeFromGroup
                                            onTriggered: ctl.removeMember(memberRow.model.uid)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Join requests and invitations waiting for a manager.
                    ColumnLayout {
                        objectName: "groupJoinRequests"
                        Layout.fillWidth: true
                        visible: ctl.showJoinRequests
                        spacing: 0
                        MenuSeparator { Layout.fillWidth: true }
                        SectionTitle { text: ctl.texts.joinRequests + " (" + ctl.joinRequests.count + ")" }
                        Repeater {
                            model: ctl.joinRequests
                            delegate: ItemDelegate {
                                id: requestRow
                                required property var model
                                objectName: "groupJoinRequest_" + model.rid
                                Layout.fillWidth: true
                                contentItem: RowLayout {
                                    spacing: AppTheme.spaceM
                                    Rectangle {
                                        implicitWidth: 40
                                        implicitHeight: 40
                                        radius: 20
                                        color: AppTheme.colors.secondaryContainer
                                        IconGlyph { anchors.centerIn: parent; text: MaterialIcons.personAdd; color: AppTheme.colors.onSecondaryContainer }
                                    }
                                    TileText {
                                        Layout.fillWidth: true
                                        title: requestRow.model.username
                                        subtitle: requestRow.model.subtitle
                                    }
                                    ToolButton {
                                        objectName: "groupApprove"
                                        contentItem: IconGlyph { text: MaterialIcons.check; color: AppTheme.colors.primary }
                                        ToolTip.visible: hovered
                                        Accessible.name: ToolTip.text
                                        ToolTip.text: ctl.texts.approve
                                        onClicked: ctl.handleJoinRequest(requestRow.model.rid, true)
                                    }
                                    ToolButton {
                                        objectName: "groupReject"
                                        contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.error }
                                        ToolTip.visible: hovered
                                        Accessible.name: ToolTip.text
                                        ToolTip.text: ctl.texts.reject
                                        onClicked: ctl.handleJoinRequest(requestRow.model.rid, false)
                                    }
                                }
                            }
                        }
                    }

                    MenuSeparator { Layout.fillWidth: true }
                    ItemDelegate {
                        objectName: "groupTransferTile"
                        Layout.fillWidth: true
                        visible: ctl.isOwner
                        contentItem: TileText { title: ctl.texts.transferOwnership; chevron: true }
                        onClicked: ctl.pickNewOwner()
                    }
                    ItemDelegate {
                        objectName: "groupDissolveTile"
                        Layout.fillWidth: true
                        visible: ctl.isOwner
                        contentItem: TileText {
                            title: ctl.texts.dissolveGroup
                            subtitle: ctl.texts.dissolveWarning
                            titleColor: AppTheme.colors.error
                        }
                        onClicked: ctl.dissolveGroup()
                    }
                    ItemDelegate {
                        objectName: "groupLeaveTile"
                        Layout.fillWidth: true
                        contentItem: TileText {
                            title: ctl.texts.leaveGroup
                            subtitle: ctl.isOwner ? ctl.texts.ownerCannotLeave : ""
                            titleColor: AppTheme.colors.error
                        }
                        onClicked: ctl.leaveGroup()
                    }
                }
            }
        }
    }

    component SectionTitle: Label {
        Layout.leftMargin: AppTheme.spaceL
        Layout.topMargin: AppTheme.spaceM
        Layout.bottomMargin: AppTheme.spaceXs
        font.pixelSize: AppTheme.typeCaption
        font.weight: Font.DemiBold
        color: AppTheme.colors.primary
    }
    component TileText: RowLayout {
        id: tileRoot
        property string title
        property string subtitle
        property bool chevron: false
        property color titleColor: AppTheme.colors.onSurface
        property real rightPadding: 0
        spacing: AppTheme.spaceS
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: tileRoot.rightPadding
            spacing: AppTheme.spaceXxs
            Label {
                Layout.fillWidth: true
                text: tileRoot.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: tileRoot.titleColor
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: tileRoot.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        IconGlyph {
            visible: tileRoot.chevron
            text: MaterialIcons.chevronRight
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    TextInputDialog {
        id: textDialog
        objectName: "groupTextDialog"
        parent: Overlay.overlay
        cancelLabel: ctl.texts.cancel
        onSubmitted: text => ctl.answerText(text)
        onCancelled: ctl.cancelText()
    }

    AppBottomSheet {
        id: ownerSheet
        objectName: "groupOwnerSheet"
        parent: Overlay.overlay
        property var candidates: []
        onFinished: result => {
            if (result === undefined || result === null)
                ctl.cancelOwner()
            else
                ctl.answerOwner(result)
        }
        builder: Component {
            ColumnLayout {
                id: ownerColumn
                signal closeRequested(var value)
                spacing: 0
                Label {
                    Layout.margins: AppTheme.spaceL
                    text: ctl.texts.selectNewOwner
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    color: AppTheme.colors.onSurface
                }
                Repeater {
                    model: ownerSheet.candidates
                    delegate: ItemDelegate {
                        id: candidate
                        required property var modelData
                        objectName: "groupOwnerCandidate_" + modelData.uid
                        Layout.fillWidth: true
                        onClicked: ownerColumn.closeRequested(candidate.modelData.uid)
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            UserAvatar { url: candidate.modelData.avatarUrl; avatarRadius: 20 }
                            TileText { Layout.fillWidth: true; title: candidate.modelData.name; subtitle: candidate.modelData.subtitle }
                        }
                    }
                }
                Item { implicitHeight: AppTheme.spaceS }
            }
        }
    }

    // Alerts asked from this page open above it.
    AlertLayer { }
}
