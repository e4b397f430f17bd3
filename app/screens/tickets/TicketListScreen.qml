import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.tickets

// The user's own tickets ("/tickets") or the staff queue ("/admin/tickets"), with the queue's
// scope, sort and filter for staff and the form for a new ticket for everyone else.
Page {
    id: screen
    objectName: "ticketListScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property TicketListState listState: TicketListState {
        adminView: screen.args && screen.args.adminView === true
    }
    readonly property var texts: listState.texts
    readonly property bool staff: listState.staffMode

    Component.onCompleted: listState.start()

    function openTicket(row) {
        if (!router)
            return
        const extra = listState.ticketExtra(row)
        router.push(listState.ticketLocation(row), extra)
    }
    function openFilter() {
        filterSheet.open()
    }
    function openNewTicket() {
        ticketDialog.open()
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        implicitHeight: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            PageBackButton {
                visible: screen.router !== null && screen.router.canPop
                onClicked: screen.router.pop()
            }
            Label {
                objectName: "ticketListTitle"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                text: screen.listState.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "ticketListRefresh"
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.refresh
                onClicked: screen.listState.load(false)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The staff bar: the scope, the sort and the filter.
        ColumnLayout {
            objectName: "ticketStaffBar"
            visible: screen.staff
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceM
            spacing: AppTheme.spaceS
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Button {
                    objectName: "ticketScopeQueue"
                    Layout.fillWidth: true
                    checkable: true
                    checked: !screen.listState.allTickets
                    text: screen.texts.queue
                    onClicked: screen.listState.setAllTickets(false)
                }
                Button {
                    objectName: "ticketScopeAll"
                    Layout.fillWidth: true
                    checkable: true
                    checked: screen.listState.allTickets
                    text: screen.texts.allTickets
                    onClicked: screen.listState.setAllTickets(true)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Button {
                    objectName: "ticketSortPriority"
                    Layout.fillWidth: true
                    checkable: true
                    checked: screen.listState.sort === "priority"
                    icon.source: ""
                    text: screen.texts.priority
                    onClicked: screen.listState.setSort("priority")
                }
                Button {
                    objectName: "ticketSortTime"
                    Layout.fillWidth: true
                    checkable: true
                    checked: screen.listState.sort === "time"
                    text: screen.texts.recent
                    onClicked: screen.listState.setSort("time")
                }
                ToolButton {
                    objectName: "ticketFilterButton"
                    contentItem: IconGlyph { text: MaterialIcons.search; color: AppTheme.colors.onSurface }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: screen.texts.filter
                    onClicked: screen.openFilter()
                    Rectangle {
                        objectName: "ticketFilterBadge"
                        visible: screen.listState.filterCount > 0
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: Math.max(height, filterCount.implicitWidth + AppTheme.spaceS)
                        height: filterCount.implicitHeight + AppTheme.spaceXxs
                        radius: height / 2
                        color: AppTheme.colors.primary
                        Label {
                            id: filterCount
                            objectName: "ticketFilterBadgeText"
                            anchors.centerIn: parent
                            text: screen.listState.filterCount
                            textFormat: Text.PlainText
                            color: AppTheme.colors.onPrimary
                            font.pixelSize: AppTheme.typeSmall
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "ticketListLoading"
                anchors.centerIn: parent
                visible: screen.listState.loading
                running: visible
            }

            ErrorStateView {
                objectName: "ticketListFailed"
                anchors.fill: parent
                visible: !screen.listState.loading && screen.listState.loadFailed
                message: screen.texts.loadFailed
                retryLabel: screen.texts.retry
                onRetry: screen.listState.load(false)
            }

            PullToRefreshView {
                anchors.fill: parent
                visible: !screen.listState.loading && !screen.listState.loadFailed
                list: ticketList
                alwaysScrollable: true
                onRefresh: screen.listState.load(false)
                ListView {
                    id: ticketList
                    objectName: "ticketList"
                    anchors.fill: parent
                    clip: true
                    spacing: AppTheme.spaceS
                    bottomMargin: AppTheme.space5xl + AppTheme.spaceXxl
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: screen.listState.tickets
                    header: Column {
                        width: ListView.view ? ListView.view.width : 0
                        spacing: AppTheme.spaceS
                        topPadding: AppTheme.spaceS
                        bottomPadding: AppTheme.spaceS
                        // The note above the user's own list.
                        Rectangle {
                            objectName: "ticketNoticeBanner"
                            visible: !screen.staff
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(540, parent.width - 2 * AppTheme.spaceM)
                            height: visible ? notice.implicitHeight + 2 * AppTheme.spaceM : 0
                            radius: AppTheme.radiusM
                            color: AppTheme.current.cardColor
                            RowLayout {
                                id: notice
                                anchors.fill: parent
                                anchors.margins: AppTheme.spaceM
                                spacing: AppTheme.spaceS
                                IconGlyph {
                                    Layout.alignment: Qt.AlignTop
                                    text: MaterialIcons.infoOutline
                                    size: AppTheme.iconXxs
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                Label {
                                    objectName: "ticketNoticeText"
                                    Layout.fillWidth: true
                                    text: screen.texts.notice
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: AppTheme.typeSmall
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                        }
                        EmptyStateView {
                            objectName: "ticketListEmpty"
                            visible: screen.listState.count === 0
                            width: parent.width
                            height: visible ? implicitHeight : 0
                            icon: MaterialIcons.confirmationNumber
                            title: screen.texts.empty
                        }
                    }
                    delegate: Item {
                        id: row
                        required property int index
                        required property var ticket
                        width: ListView.view.width
                        height: card.implicitHeight
                        TicketCard {
                            id: card
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(540, row.width - 2 * AppTheme.spaceM)
                            ticket: row.ticket
                            staff: screen.staff
                            namesRevision: screen.listState.namesRevision
                            nameOf: (uid, name) => screen.listState.displayName(uid, name)
                            assigneeText: screen.texts.assignee
                            onClicked: screen.openTicket(row.index)
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "ticketHelpFeedback"
        visible: !screen.staff
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceL
        padding: AppTheme.spaceL
        radius: AppTheme.radiusL
        Material.background: AppTheme.colors.primaryContainer
        contentItem: RowLayout {
            spacing: AppTheme.spaceS
            IconGlyph { text: MaterialIcons.chatBubble; color: AppTheme.colors.onPrimaryContainer }
            Label {
                text: screen.texts.helpFeedback
                textFormat: Text.PlainText
                color: AppTheme.colors.onPrimaryContainer
                font.weight: Font.DemiBold
            }
        }
        onClicked: screen.openNewTicket()
    }

    AppBottomSheet {
        id: filterSheet
        objectName: "ticketFilterSheetHolder"
        builder: Component {
            TicketFilterSheet {
                initialFilter: screen.listState.filter
                staff: screen.staff
            }
        }
        onFinished: result => {
            if (result !== undefined && result !== null)
                screen.listState.applyFilter(result)
        }
    }

    TicketDialog {
        id: ticketDialog
        initialType: "consult"
        onFinished: result => screen.listState.ticketCreated(result)
    }
}
