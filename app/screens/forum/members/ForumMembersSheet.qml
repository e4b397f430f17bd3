import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.forum

// The members of a forum in a bottom sheet: invite by uid, refresh, and for each lower member the
// remove and (for the owner) the role buttons.
Drawer {
    id: sheet
    objectName: "forumMembersSheet"
    property alias forumId: ctl.forumId
    property alias myMember: ctl.myMember
    property alias members: ctl.members
    readonly property alias membersState: ctl

    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.current.raisedSurface
    edge: Qt.BottomEdge
    modal: true
    parent: Overlay.overlay
    width: parent ? parent.width : 400
    height: (parent ? parent.height : 600) * 0.8

    ForumMembersState { id: ctl; objectName: "forumMembersState" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceL
            Layout.rightMargin: AppTheme.spaceS
            Layout.topMargin: AppTheme.spaceS
            Label {
                objectName: "forumMembersCount"
                Layout.fillWidth: true
                text: ctl.countText
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                font.letterSpacing: -0.2
                font.pixelSize: AppTheme.typeBodyLarge
            }
            ToolButton {
                objectName: "forumMembersInvite"
                contentItem: IconGlyph { text: MaterialIcons.personAdd; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.invite
                onClicked: {
                    inviteField.text = ""
                    inviteDialog.open()
                }
            }
            ToolButton {
                objectName: "forumMembersRefresh"
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.refresh
                onClicked: ctl.reload()
            }
            ToolButton {
                objectName: "forumMembersClose"
                implicitWidth: 36
                implicitHeight: 36
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.close
                onClicked: sheet.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
            EmptyStateView {
                objectName: "forumMembersEmpty"
                anchors.fill: parent
                visible: !ctl.loading && ctl.count === 0
                icon: MaterialIcons.people
                title: ctl.texts.noMembers
            }
            ListView {
                objectName: "forumMembersList"
                anchors.fill: parent
                visible: !ctl.loading && ctl.count > 0
                clip: true
                model: ctl.rows
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string uid
                    required property string name
                    required property string subtitle
                    required property string avatarUrl
                    required property bool canEdit
                    required property bool canRemove
                    objectName: "forumMemberRow_" + uid
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        UserAvatar { url: row.avatarUrl; avatarRadius: 20 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { objectName: "forumMemberName"; Layout.fillWidth: true; text: row.name; textFormat: Text.PlainText; elide: Text.ElideRight; maximumLineCount: 1 }
                            Label { objectName: "forumMemberSubtitle"; Layout.fillWidth: true; text: row.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurfaceVariant; font.pixelSize: AppTheme.typeSmall }
                        }
                        ToolButton {
                            objectName: "forumMemberEdit"
                            visible: row.canEdit
                            contentItem: IconGlyph { text: MaterialIcons.edit; size: AppTheme.iconXs; color: AppTheme.colors.onSurface }
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: ctl.texts.role
                            onClicked: roleEditor.openFor(row.uid)
                        }
                        ToolButton {
                            objectName: "forumMemberRemove"
                            visible: row.canRemove
                            contentItem: IconGlyph { text: MaterialIcons.trash; size: AppTheme.iconXs; color: AppTheme.colors.error }
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: ctl.texts.remove
                            onClicked: ctl.removeMember(row.uid)
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: inviteDialog
        objectName: "forumInviteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: ctl.texts.invite
        font.family: AppTheme.fontFamily
        Material.theme: AppTheme.dark ? Material.Dark : Material.Light
        Material.background: AppTheme.current.raisedSurface
        width: Math.min(420, parent ? parent.width - 80 : 420)
        contentItem: TextField {
            id: inviteField
            objectName: "forumInviteField"
            Accessible.name: placeholderText
            placeholderText: ctl.texts.uidHint
            inputMethodHints: Qt.ImhDigitsOnly
        }
        footer: DialogButtonBox {
            background: null
            AppButton { objectName: "forumInviteCancel"; text: ctl.texts.cancel; onClicked: inviteDialog.close() }
            AppButton {
                objectName: "forumInviteConfirm"
                kind: "filled"
                text: ctl.texts.invite
                onClicked: if (ctl.invite(inviteField.text)) inviteDialog.close()
            }
        }
    }

    ForumRoleEditor {
        id: roleEditor
        membersState: ctl
    }
}
