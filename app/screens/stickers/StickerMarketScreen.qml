import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.stickers

// "/stickers": the server's sticker market and the user's own collection, with a search bar over
// both tabs and the sort order in the top bar.
Page {
    id: screen
    objectName: "stickerMarketScreen"
    property AppRouter router
    property var args: ({})
    property string location

    StickerMarketState {
        id: ctl
        objectName: "stickerMarketState"
    }
    readonly property alias marketState: ctl
    Component.onCompleted: ctl.load()
    Component.onDestruction: ctl.dispose()

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                PageBackButton {
                    visible: screen.router !== null
                    onClicked: screen.router.canPop ? screen.router.pop() : screen.router.go("/account")
                }
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceS
                    text: ctl.texts.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeTitleSmall
                    color: AppTheme.colors.onSurface
                }
                ToolButton {
                    objectName: "stickerSortButton"
                    contentItem: IconGlyph { text: ctl.sortOrder === "usage" ? MaterialIcons.schedule : MaterialIcons.star }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: ctl.sortTooltip
                    onClicked: ctl.toggleSort()
                }
            }
            TabBar {
                id: tabs
                objectName: "stickerMarketTabs"
                Layout.fillWidth: true
                TabButton { objectName: "marketTab"; text: ctl.texts.marketTab }
                TabButton { objectName: "ownedTab"; text: ctl.texts.ownedTab }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: search
            objectName: "stickerSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceM
            Accessible.name: placeholderText
            placeholderText: ctl.texts.searchHint
            leftPadding: AppTheme.space4xl
            rightPadding: AppTheme.space4xl
            text: ctl.searchText
            onTextEdited: ctl.searchText = text
            onAccepted: ctl.submitSearch()
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                color: AppTheme.colors.onSurfaceVariant
            }
            ToolButton {
                objectName: "stickerSearchClear"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text !== ""
                contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs }
                onClicked: ctl.clearSearch()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "stickerMarketLoading"
                anchors.centerIn: parent
                visible: ctl.loading
                running: visible
            }
            ErrorStateView {
                objectName: "stickerMarketError"
                anchors.fill: parent
                visible: !ctl.loading && ctl.failed
                message: ctl.texts.loadFailed
                retryLabel: ctl.texts.retry
                onRetry: ctl.load()
            }
            StackLayout {
                anchors.fill: parent
                visible: !ctl.loading && !ctl.failed
                currentIndex: tabs.currentIndex

                Item {
                    PullToRefreshView {
                        anchors.fill: parent
                        visible: ctl.market.count === 0
                        alwaysScrollable: true
                        refreshing: ctl.loading
                        onRefresh: ctl.load()
                        EmptyStateView {
                            objectName: "marketEmpty"
                            anchors.fill: parent
                            icon: MaterialIcons.insertEmoticon
                            title: ctl.marketEmptyText
                        }
                    }
                    PullToRefreshView {
                        anchors.fill: parent
                        visible: ctl.market.count > 0
                        list: marketList
                        refreshing: ctl.loading
                        onRefresh: ctl.load()
                        ListView {
                            id: marketList
                            objectName: "marketList"
                            anchors.fill: parent
                            leftMargin: AppTheme.spaceM
                            rightMargin: AppTheme.spaceM
                            bottomMargin: AppTheme.spaceM
                            spacing: AppTheme.spaceM
                            clip: true
                            model: ctl.market
                            ScrollBar.vertical: ScrollBar {}
                            delegate: StickerPackSheet {
                                objectName: "marketPack-" + packId
                                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                                texts: ctl.texts
                                onToggled: ctl.setOwned(packId, !owned)
                            }
                        }
                    }
                }

                Item {
                    PullToRefreshView {
                        anchors.fill: parent
                        visible: ctl.owned.count === 0
                        alwaysScrollable: true
                        refreshing: ctl.loading
                        onRefresh: ctl.load()
                        EmptyStateView {
                            objectName: "ownedEmpty"
                            anchors.fill: parent
                            icon: MaterialIcons.insertEmoticon
                            title: ctl.texts.noPacks
                        }
                    }
                    PullToRefreshView {
                        anchors.fill: parent
                        visible: ctl.owned.count > 0
                        list: ownedList
                        refreshing: ctl.loading
                        onRefresh: ctl.load()
                        ReorderableList {
                            id: ownedList
                            objectName: "ownedList"
                            anchors.fill: parent
                            anchors.leftMargin: AppTheme.spaceM
                            anchors.rightMargin: AppTheme.spaceM
                            spacing: AppTheme.spaceS
                            clip: true
                            model: ctl.owned
                            onMoveRequested: (oldIndex, newIndex) => ctl.reorderOwned(oldIndex, newIndex)
                            delegate: OwnedStickerPackCard {
                                objectName: "ownedPack-" + packId
                                list: ownedList
                                texts: ctl.texts
                                onRemoveRequested: ctl.setOwned(packId, false)
                            }
                        }
                    }
                }
            }
        }
    }
}
