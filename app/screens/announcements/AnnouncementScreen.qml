import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.announcements

// "/announcement": the server's announcements, newest first, at most 720 px wide; the inbox's
// announcement entries behind a badge; admins add, edit and delete.
ConstrainedPageScaffold {
    id: screen
    objectName: "announcementScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property string deleteText
    // For the components below, whose own `ctl` would hide the id.
    readonly property alias screenState: ctl

    title: ctl.texts.title
    maxContentWidth: 720

    AnnouncementScreenState { id: ctl }
    Component.onCompleted: {
        ctl.start()
        if (router)
            ctl.locationChanged(router.location)
    }
    Connections {
        target: screen.router
        function onLocationChanged() { ctl.locationChanged(screen.router.location) }
    }

    actions: [
        ToolButton {
            objectName: "announcementNoticesButton"
            contentItem: IconGlyph { text: MaterialIcons.notifications; color: AppTheme.colors.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: ctl.texts.notifications
            Accessible.name: ctl.texts.notifications
            onClicked: noticesSheet.open()
            Rectangle {
                objectName: "announcementBadge"
                visible: ctl.badge !== ""
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 6
                anchors.rightMargin: 6
                width: Math.max(height, badgeLabel.implicitWidth + AppTheme.spaceS)
                height: badgeLabel.implicitHeight + AppTheme.spaceXxs
                radius: height / 2
                color: AppTheme.colors.error
                Label {
                    id: badgeLabel
                    objectName: "announcementBadgeText"
                    anchors.centerIn: parent
                    text: ctl.badge
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall - 2
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onError
                }
            }
        }
    ]
    floatingButton: RoundButton {
        objectName: "announcementAdd"
        visible: ctl.canManage
        width: 56
        height: 56
        highlighted: true
        contentItem: IconGlyph { text: MaterialIcons.add; color: AppTheme.colors.onPrimary }
        Accessible.name: ctl.texts.create
        onClicked: createDialog.open()
    }

    SkeletonListView {
        objectName: "announcementSkeleton"
        anchors.fill: parent
        visible: ctl.loading
        count: 5
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && (ctl.failed || ctl.announcements.count === 0)
        alwaysScrollable: true
        onRefresh: ctl.load(true)
        ErrorRetryView {
            objectName: "announcementError"
            anchors.fill: parent
            visible: ctl.failed
            message: ctl.texts.loadFailed
            icon: MaterialIcons.cloudOff
            retryLabel: ctl.texts.retry
            onRetry: ctl.load(true)
        }
        EmptyMessageView {
            objectName: "announcementEmpty"
            anchors.fill: parent
            visible: !ctl.failed
            icon: MaterialIcons.campaign
            message: ctl.texts.empty
        }
    }
    PullToRefreshView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed && ctl.announcements.count > 0
        list: cards
        onRefresh: ctl.load(true)
        ListView {
            id: cards
            objectName: "announcementList"
            anchors.fill: parent
            clip: true
            spacing: AppTheme.spaceM
            topMargin: AppTheme.spaceL
            bottomMargin: AppTheme.space5xl + AppTheme.spaceXxl
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: ctl.announcements
            delegate: AnnouncementCard {
                id: card
                required property int index
                required property var model
                objectName: "announcementCard_" + index
                x: AppTheme.spaceL
                width: ListView.view.width - 2 * AppTheme.spaceL
                author: model.author
                time: model.time
                content: model.content
                canManage: ctl.canManage
                markdown: ctl.markdown
                texts: ctl.texts
                router: screen.router
                onEditRequested: {
                    editDialog.row = card.index
                    editDialog.initialText = card.model.content
                    editDialog.open()
                }
                onDeleteRequested: {
                    screen.deleteText = card.model.content
                    ctl.confirmDelete(card.index, deletePreview)
                }
            }
        }
    }

    // The question of a delete, with the announcement under it.
    Component {
        id: deletePreview
        ColumnLayout {
            spacing: AppTheme.spaceS
            Label {
                Layout.fillWidth: true
                text: ctl.texts.deleteQuestion
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "announcementDeletePreview"
                Layout.fillWidth: true
                text: screen.deleteText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.outline
            }
        }
    }

    TextInputDialog {
        id: createDialog
        objectName: "announcementCreateDialog"
        parent: Overlay.overlay
        title: ctl.texts.create
        hint: ctl.texts.createHint
        cancelLabel: ctl.texts.cancel
        confirmLabel: ctl.texts.confirm
        icon: MaterialIcons.campaign
        maxLines: 5
        allowEmpty: true
        onSubmitted: text => ctl.create(text)
    }
    TextInputDialog {
        id: editDialog
        objectName: "announcementEditDialog"
        property int row: -1
        parent: Overlay.overlay
        title: ctl.texts.edit
        hint: ctl.texts.editHint
        cancelLabel: ctl.texts.cancel
        confirmLabel: ctl.texts.confirm
        icon: MaterialIcons.edit
        maxLines: 5
        allowEmpty: true
        onSubmitted: text => ctl.saveEdit(row, text)
    }
    AppBottomSheet {
        id: noticesSheet
        objectName: "announcementNoticesSheet"
        parent: Overlay.overlay
        builder: Component {
            AnnouncementNoticesPanel {
                ctl: screen.screenState
                maxHeight: noticesSheet.parent ? noticesSheet.parent.height : 600
            }
        }
        onFinished: ctl.noticesClosed()
    }
}
