import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat
import Pellmar.screens.groups

// A group's essence messages, newest first; its managers may take one out. Pushed over the chat.
Page {
    id: page
    objectName: "groupEssencePage"
    property var gid: 0
    property string pageTitle
    readonly property alias essenceState: ctl
    signal closeRequested(var result)
    background: Rectangle { color: AppTheme.colors.background }

    GroupEssenceState { id: ctl; objectName: "groupEssenceState" }
    Component.onCompleted: ctl.gid = Number(page.gid)

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "groupEssenceBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.back
                onClicked: page.closeRequested(undefined)
            }
            Label {
                Layout.fillWidth: true
                text: page.pageTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }

    BusyIndicator {
        objectName: "groupEssenceLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ErrorStateView {
        objectName: "groupEssenceError"
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadFailed
        message: ctl.texts.failedToLoad
        retryLabel: ctl.texts.retry
        onRetry: ctl.load(true)
    }
    // Pulling down reloads without the spinner; an empty list is pulled through its panel.
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.loadFailed && ctl.count === 0
        alwaysScrollable: true
        onRefresh: ctl.load(false)
        EmptyStateView {
            objectName: "groupEssenceEmpty"
            anchors.fill: parent
            icon: MaterialIcons.stars
            title: ctl.texts.empty
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.loadFailed && ctl.count > 0
        list: list
        onRefresh: ctl.load(false)
        ListView {
            id: list
            objectName: "groupEssenceList"
            anchors.fill: parent
            topMargin: AppTheme.spaceS
            bottomMargin: AppTheme.spaceS
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: ctl.rows
            delegate: ColumnLayout {
                id: row
                required property var model
                required property int index
                width: ListView.view.width
                spacing: 0
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 60
                    implicitHeight: 1
                    visible: row.index > 0
                    color: Qt.alpha(AppTheme.colors.outline, 0.4)
                }
                EssenceMessageTile {
                    Layout.fillWidth: true
                    row: row.model.tile
                    canManage: ctl.canManage
                    removeLabel: EssenceTiles.texts.remove || ""
                    onRemoveRequested: ctl.removeEssence(row.model.mid)
                }
            }
        }
    }
}
