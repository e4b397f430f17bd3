import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One message framed in the display style: "bubble" (own on the right, a rounded fill), or the
// left-aligned log of "compact" and "column" (the latter with an avatar column). The sender
// header, the badges, the time, the read receipt and the send status come from the row's facts.
Item {
    id: bubble
    property var row: null
    property ChatDetailState chat: null
    property MessageListState listState: null
    signal contextMenuRequested(string key, point at, var selection)
    signal actionsSheetRequested(string key)
    signal mergedHistoryRequested(var bundle)

    readonly property var facts: row ? row.facts : ({})
    readonly property string displayStyle: listState ? listState.displayStyle : "bubble"
    readonly property bool logStyle: displayStyle !== "bubble"
    readonly property bool own: row && row.isMe
    readonly property bool showHeader: facts.showHeader === true
    // Why an own message was not sent, under it.
    readonly property bool failed: own && row.status === "MessageStatus.failed"
    readonly property color foreground: own ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurfaceVariant
    readonly property color textColor: own ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurface
    readonly property color metaColor: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.75)
    // The frame the hover bar stands over, set by the layout in force.
    property Item body: null

    // The entrance of a message that just arrived: it fades in, grows and slides up once.
    property real entrance: 1
    function playEntrance(animate) {
        entranceRun.stop()
        entrance = animate && Motion.durationOf(400) > 0 ? 0 : 1
        if (entrance < 1)
            entranceRun.start()
    }
    NumberAnimation {
        id: entranceRun
        target: bubble
        property: "entrance"
        from: 0
        to: 1
        duration: Motion.durationOf(400)
    }
    readonly property real grown: entrance >= 1 ? 1 : easeOutQuart(entrance)
    function easeOutQuart(t) { return 1 - Math.pow(1 - t, 4) }

    implicitHeight: layout.implicitHeight * grown
    clip: entrance < 1

    Loader {
        id: layout
        width: bubble.width
        y: bubble.entrance < 1 ? 0.12 * height * (1 - bubble.grown) : 0
        opacity: bubble.entrance < 1 ? Math.max(0, Math.min(1, (bubble.entrance - 0.1) / 0.9)) : 1
        sourceComponent: bubble.logStyle ? logLayout : bubbleLayout
    }

    // "Pinned" and "Essence" above the message, built only for a message that has either.
    Component {
        id: badgesComponent
        Column {
            id: badges
            readonly property color badgeColor: bubble.logStyle ? bubble.metaColor : Qt.alpha(bubble.foreground, 0.6)
            readonly property bool toRight: !bubble.logStyle && bubble.own
            MessageBadge {
                anchors.right: badges.toRight ? parent.right : undefined
                bottomPadding: 2
                visible: bubble.facts.pinned === true
                icon: MaterialIcons.pushPin
                text: bubble.listState.texts.pinned
                color: badges.badgeColor
            }
            MessageBadge {
                anchors.right: badges.toRight ? parent.right : undefined
                bottomPadding: 2
                visible: bubble.facts.essence === true
                icon: MaterialIcons.star
                text: bubble.listState.texts.essence
                color: badges.badgeColor
            }
        }
    }

    Component {
        id: bubbleLayout
        Item {
            Component.onCompleted: bubble.body = box
            readonly property real avatarSlot: bubble.own ? 0 : 32 + AppTheme.spaceS
            implicitHeight: column.implicitHeight + 2 * 5
            objectName: "message-alignment-" + bubble.row.localId
            ColumnLayout {
                id: column
                x: AppTheme.spaceM
                y: 5
                width: parent.width - 2 * AppTheme.spaceM
                spacing: 0
                Loader {
                    Layout.alignment: bubble.own ? Qt.AlignRight : Qt.AlignLeft
                    Layout.leftMargin: bubble.own ? 0 : 40
                    active: bubble.facts.pinned === true || bubble.facts.essence === true
                    visible: active
                    sourceComponent: badgesComponent
                }
                Row {
                    objectName: "messageHeader"
                    Layout.leftMargin: 40
                    Layout.bottomMargin: AppTheme.spaceXs
                    visible: !bubble.own && bubble.showHeader
                    spacing: 6
                    Label {
                        id: senderLabel
                        objectName: "messageSender"
                        text: bubble.facts.senderLabel || ""
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeSmall
                        font.weight: Font.Medium
                        color: bubble.foreground
                    }
                    Label {
                        objectName: "messageHeaderTime"
                        anchors.baseline: senderLabel.baseline
                        text: bubble.facts.time || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Qt.alpha(bubble.foreground, 0.7)
                    }
                }
                RowLayout {
                    // A layout fills its cell by default, which would leave an own message on the left.
                    Layout.fillWidth: false
                    Layout.alignment: bubble.own ? Qt.AlignRight : Qt.AlignLeft
                    Layout.maximumWidth: column.width
                    spacing: 0
                    Item {
                        visible: !bubble.own
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        Layout.rightMargin: AppTheme.spaceS
                        Layout.alignment: Qt.AlignTop
                        UserAvatar {
                            objectName: "messageAvatar"
                            anchors.fill: parent
                            visible: bubble.showHeader
                            url: bubble.row.senderAvatar || ""
                            avatarRadius: 16
                        }
                    }
                    MessageBodyBox {
                        id: box
                        Layout.alignment: Qt.AlignBottom
                        Layout.maximumWidth: column.width - box.avatarSlotWidth - status.implicitWidth - AppTheme.spaceXs
                        readonly property real avatarSlotWidth: bubble.own ? 0 : 40
                        implicitWidth: content.implicitWidth + 2 * horizontalPadding
                        implicitHeight: content.implicitHeight + 2 * verticalPadding
                        horizontalPadding: 10
                        verticalPadding: 6
                        rowKey: bubble.row.key
                        localId: bubble.row.localId
                        chatState: bubble.chat
                        selecting: bubble.row.selecting
                        radius: AppTheme.radiusL
                        color: bubble.own ? Qt.alpha(AppTheme.colors.primaryContainer, 0.5) : AppTheme.colors.surfaceContainer
                        border.width: bubble.row.facts.mentionsMe === true ? 1 : 0
                        border.color: AppTheme.colors.tertiary
                        onContextMenuRequested: (key, at, selection) => bubble.contextMenuRequested(key, at, selection)
                        onActionsSheetRequested: key => bubble.actionsSheetRequested(key)
                        MessageBubbleContent {
                            id: content
                            width: Math.min(implicitWidth, box.width - 2 * box.horizontalPadding)
                            row: bubble.row
                            chat: bubble.chat
                            listState: bubble.listState
                            textColor: bubble.textColor
                            quoteColor: bubble.foreground
                            maxWidth: box.Layout.maximumWidth - 2 * box.horizontalPadding
                            onMergedHistoryRequested: b => bubble.mergedHistoryRequested(b)
                        }
                    }
                    MessageStatusIndicator {
                        id: status
                        Layout.alignment: Qt.AlignBottom
                        Layout.leftMargin: visible ? AppTheme.spaceXs : 0
                        row: bubble.row
                        chat: bubble.chat
                        color: bubble.foreground
                    }
                }
                Row {
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 2
                    Layout.rightMargin: AppTheme.spaceXs
                    visible: bubble.own
                    spacing: AppTheme.spaceXs
                    Label {
                        objectName: "message-time-" + bubble.row.localId
                        text: bubble.facts.time || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Qt.alpha(bubble.foreground, 0.7)
                    }
                    Label {
                        objectName: "messageReceipt"
                        visible: typeof bubble.facts.receipt === "string"
                        text: bubble.facts.receipt || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Qt.alpha(bubble.foreground, 0.7)
                    }
                }
                Label {
                    objectName: "messageFailure"
                    Layout.alignment: Qt.AlignRight
                    Layout.maximumWidth: column.width
                    Layout.rightMargin: AppTheme.spaceXs
                    visible: bubble.failed
                    text: visible ? (bubble.facts.failure || "") : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: AppTheme.colors.error
                }
            }
        }
    }

    Component {
        id: logLayout
        Item {
            id: logRoot
            Component.onCompleted: bubble.body = box
            readonly property bool column: bubble.displayStyle === "column"
            readonly property real padV: column ? 3 : 1
            objectName: "message-alignment-" + bubble.row.localId
            implicitHeight: line.implicitHeight + 2 * padV
            RowLayout {
                id: line
                x: AppTheme.spaceM
                y: logRoot.padV
                width: parent.width - 2 * AppTheme.spaceM
                spacing: 0
                Item {
                    visible: logRoot.column
                    Layout.preferredWidth: bubble.showHeader ? 32 : 40
                    Layout.preferredHeight: bubble.showHeader ? 32 : 1
                    Layout.rightMargin: bubble.showHeader ? AppTheme.spaceS : 0
                    Layout.alignment: bubble.own ? Qt.AlignBottom : Qt.AlignTop
                    UserAvatar {
                        objectName: "messageAvatar"
                        anchors.fill: parent
                        visible: bubble.showHeader
                        url: bubble.row.senderAvatar || (bubble.own ? bubble.listState.ownAvatar : "") || ""
                        avatarRadius: 16
                    }
                }
                ColumnLayout {
                    id: contentColumn
                    Layout.fillWidth: true
                    Layout.alignment: bubble.own ? Qt.AlignBottom : Qt.AlignTop
                    spacing: 0
                    Loader {
                        active: bubble.facts.pinned === true || bubble.facts.essence === true
                        visible: active
                        sourceComponent: badgesComponent
                    }
                    Row {
                        objectName: "messageHeader"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 2
                        visible: bubble.showHeader
                        spacing: 6
                        Label {
                            id: compactSender
                            objectName: "messageSender"
                            width: Math.min(implicitWidth, contentColumn.width - compactTime.implicitWidth - 6)
                            text: bubble.facts.compactLabel || ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: AppTheme.typeSmall
                            font.weight: Font.Bold
                            color: bubble.own ? AppTheme.colors.primary : (bubble.facts.nameColor || AppTheme.colors.onSurface)
                        }
                        Label {
                            id: compactTime
                            objectName: "message-time-" + bubble.row.localId
                            anchors.baseline: compactSender.baseline
                            text: bubble.facts.time || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: bubble.metaColor
                        }
                    }
                    MessageBodyBox {
                        id: box
                        Layout.maximumWidth: Math.min(720, contentColumn.width)
                        implicitWidth: logContent.implicitWidth
                        implicitHeight: logContent.implicitHeight
                        rowKey: bubble.row.key
                        localId: bubble.row.localId
                        chatState: bubble.chat
                        selecting: bubble.row.selecting
                        color: "transparent"
                        onContextMenuRequested: (key, at, selection) => bubble.contextMenuRequested(key, at, selection)
                        onActionsSheetRequested: key => bubble.actionsSheetRequested(key)
                        MessageBubbleContent {
                            id: logContent
                            width: Math.min(implicitWidth, box.width)
                            row: bubble.row
                            chat: bubble.chat
                            listState: bubble.listState
                            textColor: bubble.textColor
                            quoteColor: bubble.textColor
                            maxWidth: Math.min(720, contentColumn.width)
                            onMergedHistoryRequested: b => bubble.mergedHistoryRequested(b)
                        }
                    }
                    Label {
                        objectName: "messageReceipt"
                        Layout.topMargin: 2
                        visible: bubble.own && typeof bubble.facts.receipt === "string"
                        text: bubble.facts.receipt || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.7)
                    }
                    Label {
                        objectName: "messageFailure"
                        Layout.topMargin: 2
                        Layout.fillWidth: true
                        visible: bubble.failed
                        text: visible ? (bubble.facts.failure || "") : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: AppTheme.colors.error
                    }
                }
                MessageStatusIndicator {
                    Layout.alignment: Qt.AlignBottom
                    Layout.leftMargin: visible ? 6 : 0
                    row: bubble.row
                    chat: bubble.chat
                    color: bubble.metaColor
                }
            }
        }
    }
}
