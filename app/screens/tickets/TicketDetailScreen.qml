import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file
import Pellmar.shell
import Pellmar.screens.tickets

// One ticket: its creator, title, tags, text and attachments, every reply, and the reply bar;
// for staff also the management card and the status menu.
Page {
    id: screen
    objectName: "ticketDetailScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property TicketDetailState detailState: TicketDetailState { args: screen.args }
    readonly property var texts: detailState.texts
    readonly property var ticket: detailState.ticket
    readonly property bool closedTicket: ticket.status === "resolved" || ticket.status === "rejected"

    Component.onCompleted: detailState.start()

    function tint(key) { return key.charAt(0) === "#" ? key : AppTheme.colors[key] }
    function statusIcon(status) {
        return status === "processing" ? MaterialIcons.autorenew
             : status === "resolved" ? MaterialIcons.checkCircle
             : status === "rejected" ? MaterialIcons.cancel : MaterialIcons.hourglassEmpty
    }
    function nameOf(uid, name) {
        void detailState.namesRevision
        return detailState.displayName(uid, name)
    }
    function avatarOf(uid) {
        void detailState.namesRevision
        return detailState.avatarFor(uid)
    }
    function openUser(uid) {
        if (router)
            router.push("/user/" + uid)
    }

    Connections {
        target: screen.detailState
        function onScrollToEndRequested() { Qt.callLater(screen.scrollToEnd) }
    }
    function scrollToEnd() {
        const end = Math.max(0, body.contentHeight - body.height)
        if (!AppTheme.animationsEnabled) {
            body.contentY = end
            return
        }
        scrollAnimation.to = end
        scrollAnimation.restart()
    }
    NumberAnimation {
        id: scrollAnimation
        target: body
        property: "contentY"
        duration: 300
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        implicitHeight: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            PageBackButton {
                onClicked: if (screen.router) screen.router.pop()
            }
            Label {
                objectName: "ticketDetailTitle"
                Layout.fillWidth: true
                text: screen.detailState.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "ticketDetailRefresh"
                enabled: !screen.detailState.busy
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.myTickets
                onClicked: screen.detailState.load(false)
            }
            ToolButton {
                objectName: "ticketStatusMenuButton"
                visible: screen.detailState.adminMode && screen.detailState.nextStatuses.length > 0
                enabled: !screen.detailState.busy
                contentItem: IconGlyph { text: MaterialIcons.moreVert; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.changeStatus
                onClicked: statusMenu.open()
                Menu {
                    id: statusMenu
                    objectName: "ticketStatusMenu"
                    y: parent.height
                    Repeater {
                        model: screen.detailState.nextStatuses
                        delegate: MenuItem {
                            required property var modelData
                            objectName: "ticketStatusMenu_" + modelData.wire
                            text: modelData.label
                            onTriggered: screen.detailState.setStatus(modelData.wire)
                        }
                    }
                }
            }
        }
    }

    PullToRefreshView {
        anchors.fill: parent
        list: body
        onRefresh: screen.detailState.load(false)
        Flickable {
            id: body
            objectName: "ticketDetailBody"
            anchors.fill: parent
            clip: true
            contentHeight: content.implicitHeight + replyBar.height + AppTheme.space3xl
            boundsBehavior: Flickable.DragAndOvershootBounds
            ColumnLayout {
                id: content
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(680, body.width - 2 * AppTheme.spaceL)
                spacing: AppTheme.spaceM

                Item { implicitHeight: AppTheme.spaceS }
                // The creator.
                ItemDelegate {
                    objectName: "ticketCreatorRow"
                    Layout.fillWidth: true
                    onClicked: screen.openUser(screen.ticket.uid)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        UserAvatar { url: screen.avatarOf(screen.ticket.uid) }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                objectName: "ticketCreatorName"
                                Layout.fillWidth: true
                                text: screen.nameOf(screen.ticket.uid, screen.ticket.creatorName)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.weight: Font.DemiBold
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                text: screen.detailState.createdText
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        Label {
                            text: screen.ticket.createdAge
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
                Label {
                    objectName: "ticketDetailHeading"
                    Layout.fillWidth: true
                    visible: screen.ticket.title !== ""
                    text: screen.ticket.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Bold
                    color: AppTheme.colors.onSurface
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceS
                    LabelChip { label: screen.ticket.typeLabel; tint: screen.tint(screen.ticket.typeColor); icon: MaterialIcons.flag }
                    LabelChip {
                        objectName: "ticketStatusChip"
                        label: screen.ticket.statusLabel
                        tint: screen.tint(screen.ticket.statusColor)
                        icon: screen.statusIcon(screen.ticket.status)
                    }
                    LabelChip { label: screen.ticket.priorityLabel; tint: screen.tint(screen.ticket.priorityColor); icon: MaterialIcons.warning }
                    LabelChip {
                        objectName: "ticketTargetChip"
                        visible: screen.ticket.targetId !== undefined && screen.ticket.targetId !== null
                        label: screen.detailState.targetLabel
                        tint: AppTheme.colors.outline
                        icon: MaterialIcons.openInNew
                    }
                }
                TextEdit {
                    objectName: "ticketDetailContent"
                    Layout.fillWidth: true
                    visible: screen.ticket.content.trim() !== ""
                    text: screen.ticket.content
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: AppTheme.colors.onSurface
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.typeBody
                }
                Label {
                    objectName: "ticketHeaderAssignee"
                    Layout.fillWidth: true
                    // A ticket nobody took yet has no assignee to name.
                    readonly property bool assigned: screen.ticket.assigneeUid !== undefined && screen.ticket.assigneeUid !== null
                    visible: !screen.detailState.adminMode && assigned
                    text: assigned ? screen.texts.assignee + "：" + screen.nameOf(screen.ticket.assigneeUid, screen.ticket.assigneeName) : ""
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                AttachmentsPanel {
                    Layout.fillWidth: true
                    attachments: screen.ticket.attachments
                }

                // The management card (staff).
                Rectangle {
                    objectName: "ticketManagementCard"
                    visible: screen.detailState.adminMode
                    Layout.fillWidth: true
                    implicitHeight: manage.implicitHeight + 2 * AppTheme.spaceM
                    radius: AppTheme.cardRadius
                    color: AppTheme.current.cardColor
                    ColumnLayout {
                        id: manage
                        anchors.fill: parent
                        anchors.margins: AppTheme.spaceM
                        spacing: AppTheme.spaceS
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                objectName: "ticketManageAssignee"
                                Layout.fillWidth: true
                                text: screen.texts.assignee + "：" + (screen.ticket.assigneeUid !== undefined && screen.ticket.assigneeUid !== null
                                      ? screen.nameOf(screen.ticket.assigneeUid, screen.ticket.assigneeName) : screen.texts.unassigned)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurface
                            }
                            AppButton {
                                objectName: "ticketAssignToMe"
                                text: screen.texts.assignToMe
                                enabled: screen.detailState.canAssignToMe
                                onClicked: screen.detailState.assignToMe()
                            }
                            AppButton {
                                objectName: "ticketClearAssignee"
                                visible: screen.ticket.assigneeUid !== undefined && screen.ticket.assigneeUid !== null
                                text: screen.texts.clearAssignee
                                enabled: !screen.detailState.busy
                                onClicked: screen.detailState.clearAssignee()
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceS
                            Label { text: screen.texts.priority; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant; height: implicitHeight }
                            Repeater {
                                model: TicketLabels.priorities
                                delegate: Button {
                                    required property var modelData
                                    objectName: "ticketManagePriority_" + modelData.wire
                                    checkable: true
                                    checked: screen.ticket.priority === modelData.wire
                                    flat: !checked
                                    enabled: !screen.detailState.busy
                                    text: modelData.label
                                    onClicked: screen.detailState.setPriority(modelData.wire)
                                }
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceS
                            Label { text: screen.texts.changeStatus; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                            Repeater {
                                model: screen.detailState.nextStatuses
                                delegate: Button {
                                    required property var modelData
                                    objectName: "ticketManageStatus_" + modelData.wire
                                    enabled: !screen.detailState.busy
                                    text: modelData.label
                                    onClicked: screen.detailState.setStatus(modelData.wire)
                                }
                            }
                            Label {
                                objectName: "ticketManageCurrentStatus"
                                visible: screen.detailState.nextStatuses.length === 0
                                text: screen.ticket.statusLabel
                                textFormat: Text.PlainText
                                color: screen.tint(screen.ticket.statusColor)
                            }
                        }
                    }
                }

                // The replies.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceS
                    Label {
                        objectName: "ticketRepliesHeading"
                        text: screen.detailState.replyCount + screen.texts.replies
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: AppTheme.colors.onSurface
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.divider }
                }
                ColumnLayout {
                    objectName: "ticketNoReplies"
                    visible: screen.detailState.replyCount === 0
                    Layout.alignment: Qt.AlignHCenter
                    IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.chatBubble; color: AppTheme.colors.outline }
                    Label { text: screen.texts.noReplies; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                }
                Repeater {
                    model: screen.detailState.replies
                    delegate: Rectangle {
                        id: reply
                        required property var message
                        objectName: "ticketReply"
                        Layout.fillWidth: true
                        implicitHeight: replyColumn.implicitHeight + 2 * AppTheme.spaceM
                        radius: AppTheme.cardRadius
                        color: AppTheme.current.cardColor
                        ColumnLayout {
                            id: replyColumn
                            anchors.fill: parent
                            anchors.margins: AppTheme.spaceM
                            spacing: AppTheme.spaceS
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceS
                                UserAvatar {
                                    url: screen.avatarOf(reply.message.senderUid)
                                    avatarRadius: 16
                                    TapHandler { onTapped: screen.openUser(reply.message.senderUid) }
                                }
                                // The name, cut when it must, with the staff badge right after it.
                                Item {
                                    id: who
                                    Layout.fillWidth: true
                                    implicitHeight: Math.max(sender.implicitHeight, badge.implicitHeight)
                                    Label {
                                        id: sender
                                        objectName: "ticketReplySender"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: Math.min(implicitWidth, who.width - (badge.visible ? badge.width + AppTheme.spaceS : 0))
                                        text: screen.nameOf(reply.message.senderUid, reply.message.senderName)
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.weight: Font.Bold
                                        color: AppTheme.colors.onSurface
                                    }
                                    LabelChip {
                                        id: badge
                                        objectName: "ticketStaffBadge"
                                        x: sender.width + AppTheme.spaceS
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: reply.message.isStaff
                                        label: screen.texts.staff
                                        tint: AppTheme.colors.secondary
                                        icon: MaterialIcons.stars
                                    }
                                }
                                Label {
                                    text: reply.message.age
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeSmall
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            TextEdit {
                                objectName: "ticketReplyContent"
                                Layout.fillWidth: true
                                visible: reply.message.showsContent
                                text: reply.message.content
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                color: AppTheme.colors.onSurface
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.typeBody
                            }
                            AttachmentsPanel {
                                Layout.fillWidth: true
                                attachments: reply.message.attachments
                            }
                        }
                    }
                }
            }
        }
    }

    // The reply bar, over the bottom of the body.
    ColumnLayout {
        id: replyBar
        objectName: "ticketReplyBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: AppTheme.spaceM
        width: Math.min(680, parent.width - 2 * AppTheme.spaceM)
        spacing: AppTheme.spaceXs
        Flow {
            Layout.fillWidth: true
            visible: screen.detailState.attachments.count > 0
            spacing: AppTheme.spaceXs
            Repeater {
                model: screen.detailState.attachments.model
                delegate: Rectangle {
                    id: pending
                    required property int index
                    required property string name
                    objectName: "ticketPendingAttachment"
                    width: Math.min(200, pendingRow.implicitWidth + AppTheme.spaceS * 2)
                    height: pendingRow.implicitHeight + AppTheme.spaceXs * 2
                    radius: AppTheme.chipRadius
                    color: AppTheme.current.raisedSurface
                    RowLayout {
                        id: pendingRow
                        anchors.fill: parent
                        anchors.leftMargin: AppTheme.spaceS
                        spacing: AppTheme.spaceXs
                        Label {
                            Layout.fillWidth: true
                            text: pending.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            color: AppTheme.colors.onSurface
                        }
                        ToolButton {
                            objectName: "ticketPendingRemove"
                            enabled: !screen.detailState.busy
                            contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                            onClicked: screen.detailState.attachments.remove(pending.index)
                        }
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: barRow.implicitHeight + 2 * AppTheme.spaceS
            radius: AppTheme.radiusXl
            color: AppTheme.current.raisedSurface
            border.width: 1
            border.color: AppTheme.colors.outlineVariant
            RowLayout {
                id: barRow
                anchors.fill: parent
                anchors.margins: AppTheme.spaceS
                spacing: AppTheme.spaceS
                UserAvatar { Layout.alignment: Qt.AlignBottom; url: screen.detailState.myAvatar; avatarRadius: 16 }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.maximumHeight: replyField.font.pixelSize * 1.4 * 5 + replyField.topPadding + replyField.bottomPadding
                    TextArea {
                        id: replyField
                        objectName: "ticketReplyField"
                        Accessible.name: placeholderText
                        placeholderText: screen.detailState.replyHint
                        wrapMode: TextEdit.Wrap
                        background: null
                        text: screen.detailState.replyText
                        textFormat: TextEdit.PlainText
                        onTextChanged: if (text !== screen.detailState.replyText) screen.detailState.replyText = text
                    }
                }
                ToolButton {
                    objectName: "ticketAttach"
                    enabled: !screen.detailState.busy && !screen.detailState.attachments.uploading
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.addFile
                    contentItem: Item {
                        implicitWidth: AppTheme.iconM
                        implicitHeight: AppTheme.iconM
                        IconGlyph { anchors.centerIn: parent; visible: !screen.detailState.attachments.uploading; text: MaterialIcons.attachFile; color: AppTheme.colors.onSurfaceVariant }
                        BusyIndicator { anchors.fill: parent; visible: screen.detailState.attachments.uploading; running: visible }
                    }
                    onClicked: screen.detailState.attachments.pick()
                }
                ToolButton {
                    objectName: "ticketSend"
                    enabled: !screen.detailState.busy
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.send
                    contentItem: Item {
                        implicitWidth: AppTheme.iconM
                        implicitHeight: AppTheme.iconM
                        IconGlyph { anchors.centerIn: parent; visible: !screen.detailState.busy; text: MaterialIcons.send; color: AppTheme.colors.primary }
                        BusyIndicator { anchors.fill: parent; visible: screen.detailState.busy; running: visible }
                    }
                    onClicked: screen.detailState.sendReply()
                }
            }
        }
    }
}
