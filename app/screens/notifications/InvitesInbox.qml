import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.notifications

// The invites inbox, the content of a bottom sheet: friend requests, group invitations, join
// requests and approvals, answered in place. Opening it reloads the inbox in full. It closes with
// where to go: {route, push} for the friend requests page, {route, push: false} for a group's chat.
Item {
    id: inbox
    objectName: "invitesInbox"
    property real maxHeight: 600
    signal closeRequested(var value)

    implicitWidth: 400
    implicitHeight: Math.min(maxHeight, 0.8 * (Window.height > 0 ? Window.height : maxHeight / 0.8))

    InvitesInboxState { id: ctl }
    // A sheet builds its content once and shows it at every opening: each opening reloads.
    Component.onCompleted: if (visible) ctl.retry()
    onVisibleChanged: if (visible) ctl.retry()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceXl
            Layout.rightMargin: AppTheme.spaceS
            Layout.topMargin: AppTheme.spaceS
            spacing: AppTheme.spaceS
            Label {
                Layout.fillWidth: true
                text: ctl.texts.invites
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "invitesRetry"
                enabled: !ctl.loading
                contentItem: RowLayout {
                    spacing: AppTheme.spaceXs
                    IconGlyph {
                        visible: !ctl.loading
                        text: MaterialIcons.refresh
                        size: AppTheme.iconXxs
                        color: AppTheme.colors.primary
                    }
                    BusyIndicator {
                        objectName: "invitesRetryBusy"
                        visible: ctl.loading
                        running: visible
                        implicitWidth: AppTheme.iconXxs
                        implicitHeight: AppTheme.iconXxs
                        padding: 0
                    }
                    Label { text: ctl.texts.retry; textFormat: Text.PlainText; color: AppTheme.colors.primary }
                }
                onClicked: ctl.retry()
            }
            ToolButton {
                objectName: "invitesClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                Accessible.name: ctl.texts.close
                onClicked: inbox.closeRequested(undefined)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        ItemDelegate {
            objectName: "invitesFriendRequests"
            Layout.fillWidth: true
            leftPadding: AppTheme.spaceXl
            rightPadding: AppTheme.spaceL
            contentItem: RowLayout {
                spacing: AppTheme.spaceL
                IconGlyph { text: MaterialIcons.personAdd; color: AppTheme.colors.onSurfaceVariant }
                Label { Layout.fillWidth: true; text: ctl.texts.friendRequests; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                IconGlyph {
                    text: MaterialIcons.chevronRight
                    color: AppTheme.colors.onSurfaceVariant
                    // Points the way the text reads.
                    transform: Scale { origin.x: AppTheme.iconM / 2; xScale: Qt.locale().textDirection === Qt.RightToLeft ? -1 : 1 }
                }
            }
            onClicked: inbox.closeRequested({ route: "/friends/requests", push: true })
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                objectName: "invitesLoading"
                anchors.centerIn: parent
                visible: ctl.loading && ctl.rows.count === 0
                running: visible
            }
            Column {
                objectName: "invitesEmpty"
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.rows.count === 0
                spacing: AppTheme.spaceL
                IconGlyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: MaterialIcons.mail
                    size: AppTheme.icon4xl
                    color: AppTheme.colors.onSurfaceVariant
                    opacity: 0.5
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ctl.texts.noInvites
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            ListView {
                id: list
                objectName: "invitesList"
                anchors.fill: parent
                visible: ctl.rows.count > 0
                clip: true
                model: ctl.rows
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string title
                    required property string content
                    required property string time
                    required property string answer
                    required property bool groupKind
                    required property bool pending
                    objectName: "invite_" + index
                    width: ListView.view.width
                    hoverEnabled: false
                    leftPadding: AppTheme.spaceXl
                    rightPadding: AppTheme.spaceL
                    topPadding: AppTheme.spaceM
                    bottomPadding: AppTheme.spaceM
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: AppTheme.colors.outlineVariant
                    }
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceL
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: AppTheme.colors.primaryContainer
                            IconGlyph {
                                anchors.centerIn: parent
                                text: row.groupKind ? MaterialIcons.group : MaterialIcons.personAdd
                                color: AppTheme.colors.onPrimaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                objectName: "inviteTitle"
                                Layout.fillWidth: true
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.typeBodyLarge
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                objectName: "inviteContent"
                                Layout.fillWidth: true
                                visible: row.content !== ""
                                text: row.content
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Label {
                                objectName: "inviteTime"
                                text: row.time
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Label {
                                objectName: "invitePending"
                                visible: row.pending
                                text: ctl.texts.invitePending
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.primary
                            }
                        }
                        RowLayout {
                            visible: row.answer === "friend" || row.answer === "join"
                            spacing: AppTheme.spaceXs
                            AppButton {
                                objectName: "inviteReject"
                                kind: "text"
                                destructive: true
                                leadingIcon: MaterialIcons.close
                                text: ctl.texts.reject
                                onClicked: ctl.answer(row.index, false)
                            }
                            AppButton {
                                objectName: "inviteAccept"
                                kind: "filled"
                                leadingIcon: MaterialIcons.check
                                text: ctl.texts.accept
                                onClicked: ctl.answer(row.index, true)
                            }
                        }
                        AppButton {
                            objectName: "inviteOpenGroup"
                            visible: row.answer === "openGroup"
                            kind: "text"
                            leadingIcon: MaterialIcons.chevronRight
                            text: ctl.texts.openGroup
                            onClicked: inbox.closeRequested({ route: ctl.groupRoute(row.index), push: false })
                        }
                    }
                }
            }
        }
    }
}
