import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.notifications

// "/notifications": the signed-in user's inbox with five filters, mark-all-read, paging as the
// list nears its end, deletion by swipe, long press or the accessibility action, and opening
// what an entry points to.
Page {
    id: screen
    objectName: "notificationsPage"
    property AppRouter router
    property var args: ({})
    property string location

    NotificationsPageState {
        id: ctl
        onOpenRoute: route => { if (screen.router) screen.router.push(route) }
        onDeleteAnswered: (key, removed) => {
            if (!removed)
                list.closeSwipe(key)
        }
    }
    Component.onCompleted: ctl.start()

    function goBack() {
        if (!router)
            return
        if (router.canPop)
            router.pop()
        else
            router.go("/account")
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "notificationsBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: qsTranslate("QPlatformTheme", "Back")
                onClicked: screen.goBack()
            }
            Label {
                Layout.fillWidth: true
                text: ctl.texts.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "notificationsMarkAll"
                visible: ctl.showMarkAll
                enabled: !ctl.markingAll
                contentItem: Item {
                    implicitWidth: ctl.markingAll ? 20 : markAllLabel.implicitWidth
                    implicitHeight: markAllLabel.implicitHeight
                    Label {
                        id: markAllLabel
                        anchors.centerIn: parent
                        visible: !ctl.markingAll
                        text: ctl.texts.markAllRead
                        textFormat: Text.PlainText
                        color: AppTheme.colors.primary
                    }
                    BusyIndicator {
                        objectName: "notificationsMarkAllBusy"
                        anchors.centerIn: parent
                        visible: ctl.markingAll
                        running: visible
                        width: 20
                        height: 20
                        padding: 0
                    }
                }
                onClicked: ctl.markAllRead()
            }
            ToolButton {
                objectName: "notificationsRefresh"
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.refresh
                onClicked: ctl.refresh()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            objectName: "notificationsSummary"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceL
            Layout.rightMargin: AppTheme.spaceL
            Layout.topMargin: AppTheme.spaceS
            visible: ctl.summary !== ""
            text: ctl.summary
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }
        ListView {
            id: chips
            objectName: "notificationsChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            orientation: ListView.Horizontal
            spacing: AppTheme.spaceS
            leftMargin: AppTheme.spaceL
            rightMargin: AppTheme.spaceL
            clip: true
            model: ctl.chips
            delegate: AbstractButton {
                id: chip
                required property var modelData
                required property int index
                objectName: "notificationsChip_" + index
                y: (ListView.view.height - height) / 2
                padding: AppTheme.spaceS
                leftPadding: AppTheme.spaceM
                rightPadding: AppTheme.spaceM
                Accessible.role: Accessible.RadioButton
                Accessible.checked: modelData.selected
                Accessible.name: modelData.label
                background: Rectangle {
                    radius: AppTheme.radiusS
                    color: chip.modelData.selected ? AppTheme.colors.secondaryContainer : "transparent"
                    border.width: chip.modelData.selected ? 0 : 1
                    border.color: AppTheme.colors.outline
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spaceXs
                    IconGlyph {
                        visible: chip.modelData.selected
                        text: MaterialIcons.check
                        size: AppTheme.iconXxs
                        color: AppTheme.colors.onSecondaryContainer
                    }
                    Label {
                        text: chip.modelData.label
                        textFormat: Text.PlainText
                        color: chip.modelData.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
                    }
                    Label {
                        objectName: "notificationsChipCount"
                        visible: chip.modelData.count > 0
                        text: chip.modelData.count
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: chip.modelData.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurface
                    }
                }
                onClicked: ctl.selectedFilter = index
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.colors.outlineVariant
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "notificationsLoading"
                anchors.centerIn: parent
                visible: ctl.body === "loading"
                running: visible
            }
            EmptyStateView {
                objectName: "notificationsEmpty"
                anchors.fill: parent
                visible: ctl.body === "empty"
                icon: MaterialIcons.notifications
                title: ctl.texts.empty
                subtitle: ctl.texts.emptyHint
            }
            ErrorStateView {
                objectName: "notificationsError"
                anchors.fill: parent
                visible: ctl.body === "error"
                message: ctl.texts.loadFailed
                retryLabel: ctl.texts.retry
                onRetry: ctl.retry()
            }
            ListView {
                id: list
                objectName: "notificationsList"
                anchors.fill: parent
                visible: ctl.body === "list"
                clip: true
                spacing: AppTheme.spaceS
                topMargin: AppTheme.spaceS
                bottomMargin: AppTheme.spaceS
                model: ctl.rows
                ScrollBar.vertical: ScrollBar { }

                function closeSwipe(key) {
                    for (let i = 0; i < count; ++i) {
                        const row = itemAtIndex(i)
                        if (row && row.key === key)
                            row.swipe.close()
                    }
                }
                function checkEnd() {
                    ctl.scrolled(contentY - originY + topMargin, Math.max(0, contentHeight + topMargin + bottomMargin - height))
                }
                onContentYChanged: checkEnd()

                delegate: SwipeDelegate {
                    id: row
                    required property int index
                    required property string key
                    required property string title
                    required property string content
                    required property string timeLabel
                    required property bool unread
                    required property bool locked
                    required property string categoryLabel
                    required property string accent
                    required property var model // its icon: the delegate has an icon of its own
                    objectName: key
                    width: ListView.view.width
                    leftPadding: AppTheme.spaceL
                    rightPadding: AppTheme.spaceL
                    topPadding: 0
                    bottomPadding: 0
                    background: Item { }
                    Accessible.name: title
                    Accessible.description: content
                    contentItem: NotificationCard {
                        title: row.title
                        content: row.content
                        timeLabel: row.timeLabel
                        unread: row.unread
                        locked: row.locked
                        categoryLabel: row.categoryLabel
                        accent: row.accent
                        icon: row.model.icon
                        texts: ctl.texts
                    }
                    swipe.right: Rectangle {
                        objectName: "notificationSwipeDelete"
                        width: row.width
                        height: row.height
                        anchors.right: parent.right
                        radius: AppTheme.cardRadius
                        color: AppTheme.colors.errorContainer
                        RowLayout {
                            anchors.right: parent.right
                            anchors.rightMargin: AppTheme.space3xl
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: AppTheme.spaceS
                            IconGlyph { text: MaterialIcons.trash; color: AppTheme.colors.onErrorContainer }
                            Label { text: ctl.texts["delete"]; textFormat: Text.PlainText; color: AppTheme.colors.onErrorContainer }
                        }
                    }
                    swipe.onCompleted: ctl.remove(index)
                    onClicked: ctl.open(index)
                    onPressAndHold: deleteSheet.ask(key)

                    // The delete of assistive technology: no sheet, no swipe.
                    Item {
                        objectName: "notificationDeleteAction"
                        width: 1
                        height: 1
                        Accessible.role: Accessible.Button
                        Accessible.name: ctl.texts["delete"]
                        Accessible.onPressAction: ctl.remove(row.index)
                    }
                }

                footer: Item {
                    objectName: "notificationsFooter"
                    width: ListView.view ? ListView.view.width : 0
                    implicitHeight: ctl.loadingOlder ? 48 : (ctl.hasMore ? 12 : endLabel.implicitHeight + 2 * AppTheme.spaceL)
                    height: implicitHeight
                    BusyIndicator {
                        objectName: "notificationsOlderBusy"
                        anchors.centerIn: parent
                        visible: ctl.loadingOlder
                        running: visible
                        width: 24
                        height: 24
                        padding: 0
                    }
                    Label {
                        id: endLabel
                        objectName: "notificationsNoMore"
                        anchors.centerIn: parent
                        visible: !ctl.loadingOlder && !ctl.hasMore
                        text: ctl.texts.noMore
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }

    AppBottomSheet {
        id: deleteSheet
        objectName: "notificationDeleteSheet"
        parent: Overlay.overlay
        property string key
        function ask(rowKey) {
            key = rowKey
            open()
        }
        builder: Component {
            ItemDelegate {
                signal closeRequested(var value)
                objectName: "notificationDeleteConfirm"
                text: ctl.texts.deleteNotification
                icon.width: 0
                leftPadding: AppTheme.spaceXl
                contentItem: RowLayout {
                    spacing: AppTheme.spaceL
                    IconGlyph { text: MaterialIcons.trash; color: AppTheme.colors.error }
                    Label { Layout.fillWidth: true; text: ctl.texts.deleteNotification; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                }
                onClicked: closeRequested(true)
            }
        }
        onFinished: result => {
            if (result === true)
                ctl.remove(ctl.rowOf(key))
        }
    }
}
