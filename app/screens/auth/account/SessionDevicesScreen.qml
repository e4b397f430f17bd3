import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.auth

// "/session-devices": where the account is signed in, by device and by session.
Page {
    id: screen
    objectName: "sessionDevicesScreen"
    property AppRouter router
    property var args: ({})
    property string location

    SessionDevicesState {
        id: ctl
        router: screen.router
        onRenameDialogRequested: initialText => {
            nameField.text = initialText
            renameDialog.open()
        }
    }
    Component.onCompleted: ctl.open(screen.args || {})

    background: Rectangle { color: AppTheme.colors.background }
    header: ColumnLayout {
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: AppTheme.colors.surface }
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "sessionDevicesBack"
                    text: MaterialIcons.arrowBack
                    font.family: MaterialIcons.family
                    font.pixelSize: AppTheme.iconM
                    onClicked: ctl.back()
                }
                Label {
                    objectName: "sessionDevicesTitle"
                    Layout.fillWidth: true
                    text: ctl.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeTitleSmall
                    color: AppTheme.colors.onSurface
                }
                ToolButton {
                    objectName: "sessionDevicesRetry"
                    enabled: !ctl.loading
                    text: MaterialIcons.refresh
                    font.family: MaterialIcons.family
                    font.pixelSize: AppTheme.iconM
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: ctl.texts.retry
                    onClicked: ctl.load()
                }
            }
        }
        TabBar {
            id: tabs
            Layout.fillWidth: true
            visible: !ctl.loading
            TabButton { objectName: "devicesTab"; text: ctl.texts.devicesTab }
            TabButton { objectName: "sessionsTab"; text: ctl.texts.sessionsTab }
        }
    }

    BusyIndicator {
        objectName: "sessionDevicesLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }

    StackLayout {
        anchors.fill: parent
        visible: !ctl.loading
        currentIndex: tabs.currentIndex

        // Devices.
        Item {
            PullToRefreshView {
                anchors.fill: parent
                visible: ctl.devices.count === 0
                alwaysScrollable: true
                refreshing: ctl.loading
                onRefresh: ctl.load()
                EmptyStateView {
                    objectName: "devicesEmpty"
                    anchors.fill: parent
                    icon: MaterialIcons.devices
                    title: ctl.texts.empty
                }
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: ctl.devices.count > 0
                list: deviceList
                refreshing: ctl.loading
                onRefresh: ctl.load()
                ListView {
                    id: deviceList
                    objectName: "deviceList"
                    anchors.fill: parent
                    topMargin: 8
                    bottomMargin: 8
                    clip: true
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: ctl.devices
                    delegate: EntryRow {
                        required property int index
                        required property var model
                        width: ListView.view.width
                        objectName: "deviceRow_" + index
                        showDivider: index > 0
                        icon: model.platformIcon
                        name: model.name
                        current: model.isCurrent
                        lines: [model.platformLabel, model.detail]
                        canRemove: !model.isCurrent
                        onRenameClicked: ctl.renameDevice(index)
                        onRemoveClicked: ctl.removeDevice(index)
                    }
                }
            }
        }

        // Sessions.
        Item {
            ColumnLayout {
                objectName: "noJwtNotice"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: !ctl.sessionsReadable
                spacing: 12
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: MaterialIcons.warning
                    textFormat: Text.PlainText
                    font.family: MaterialIcons.family
                    font.pixelSize: 48
                    color: AppTheme.colors.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ctl.texts.noJwt
                    textFormat: Text.PlainText
                }
                AppButton {
                    objectName: "noJwtRetry"
                    Layout.alignment: Qt.AlignHCenter
                    kind: "filled"
                    text: ctl.texts.retry
                    onClicked: ctl.load()
                }
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: ctl.sessionsReadable && ctl.sessions.count === 0
                alwaysScrollable: true
                refreshing: ctl.loading
                onRefresh: ctl.load()
                EmptyStateView {
                    objectName: "sessionsEmpty"
                    anchors.fill: parent
                    icon: MaterialIcons.devices
                    title: ctl.texts.empty
                }
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: ctl.sessionsReadable && ctl.sessions.count > 0
                list: sessionList
                refreshing: ctl.loading
                onRefresh: ctl.load()
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        spacing: 8
                        Label {
                            text: MaterialIcons.devices
                            textFormat: Text.PlainText
                            font.family: MaterialIcons.family
                            font.pixelSize: 18
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Label {
                            objectName: "sessionsHeader"
                            Layout.fillWidth: true
                            text: ctl.sessionsHeader
                            textFormat: Text.PlainText
                        }
                    }
                    AppButton {
                        objectName: "signOutOthers"
                        visible: ctl.hasOtherSessions
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        kind: "filled"
                        leadingIcon: MaterialIcons.login
                        enabled: !ctl.busy
                        text: ctl.texts.signOutOthers
                        onClicked: ctl.signOutOthers()
                    }
                    ListView {
                        id: sessionList
                        objectName: "sessionList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        topMargin: 8
                        bottomMargin: 8
                        clip: true
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        model: ctl.sessions
                        delegate: EntryRow {
                            required property int index
                            required property var model
                            width: ListView.view.width
                            objectName: "sessionRow_" + index
                            showDivider: index > 0
                            icon: model.platformIcon
                            name: model.name
                            current: model.isCurrent
                            lines: [model.platformLabel, model.detail]
                            canRemove: !model.isCurrent
                            onRenameClicked: ctl.renameFromSession(index)
                            onRemoveClicked: ctl.removeSession(index)
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: renameDialog
        objectName: "renameDeviceDialog"
        modal: true
        anchors.centerIn: parent
        width: Math.min(420, screen.width - 48)
        title: ctl.texts.renameTitle
        onOpened: nameField.forceActiveFocus()
        onRejected: ctl.cancelRename()
        ColumnLayout {
            anchors.fill: parent
            spacing: 4
            Label { text: ctl.texts.deviceName; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
            TextField {
                id: nameField
                objectName: "renameDeviceField"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: ctl.texts.deviceNameHint
                maximumLength: 50
                onAccepted: renameDialog.accept()
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: ctl.texts.deviceNameNote
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        footer: DialogButtonBox {
            AppButton {
                objectName: "renameCancel"
                text: ctl.texts.cancel
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            AppButton {
                objectName: "renameSave"
                kind: "filled"
                text: ctl.texts.save
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: ctl.finishRename(nameField.text)
    }

    // One row of either list: icon, name with the "Current device" badge, two lines, actions.
    component EntryRow: Item {
        id: row
        property string icon
        property string name
        property bool current
        property var lines: []
        property bool canRemove: true
        property bool showDivider: false
        signal renameClicked()
        signal removeClicked()
        implicitHeight: rowLayout.implicitHeight + 16

        Rectangle {
            visible: row.showDivider
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 1
            color: AppTheme.colors.outlineVariant
        }
        RowLayout {
            id: rowLayout
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 16
            Label {
                text: row.icon
                textFormat: Text.PlainText
                font.family: MaterialIcons.family
                font.pixelSize: 28
                color: AppTheme.colors.onSurfaceVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "entryName"
                        Layout.maximumWidth: parent.width - (badge.visible ? badge.implicitWidth + 8 : 0)
                        text: row.name
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.weight: Font.Medium
                    }
                    Label {
                        id: badge
                        objectName: "currentBadge"
                        visible: row.current
                        text: ctl.texts.current
                        textFormat: Text.PlainText
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 2
                        bottomPadding: 2
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onPrimaryContainer
                        background: Rectangle { radius: height / 2; color: AppTheme.colors.primaryContainer }
                    }
                    Item { Layout.fillWidth: true }
                }
                Repeater {
                    model: row.lines
                    Label {
                        required property var modelData
                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            ToolButton {
                objectName: "renameButton"
                enabled: !ctl.busy
                text: MaterialIcons.edit
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.rename
                onClicked: row.renameClicked()
            }
            ToolButton {
                objectName: "removeButton"
                enabled: !ctl.busy && row.canRemove
                text: MaterialIcons.trash
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.remove
                onClicked: row.removeClicked()
            }
        }
    }
}
