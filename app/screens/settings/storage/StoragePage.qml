import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The storage tile: disk usage, the caches with their clears, the file cache's limit and the
// local message database. Its sheets and dialogs sit in the window overlay.
Item {
    id: page
    objectName: "storagePage"
    property StoragePageState storage: StoragePageState { }
    // "Cloud Files" pushes the cloud storage page above the settings.
    property var router: null
    readonly property var texts: storage.texts
    implicitHeight: storage.loading ? spinner.implicitHeight + 2 * AppTheme.spaceL : column.implicitHeight

    BusyIndicator {
        id: spinner
        objectName: "storageLoading"
        visible: page.storage.loading
        running: visible
        anchors.centerIn: parent
    }

    component StorageRow: ItemDelegate {
        id: storageRow
        property string glyph
        property string title
        property string subtitle
        property int subtitleLines: 0
        property bool chevron: false
        property string actionText
        property bool actionEnabled: !page.storage.busy
        signal actionClicked()
        Layout.fillWidth: true
        padding: AppTheme.spaceXs
        contentItem: RowLayout {
            spacing: AppTheme.spaceM
            IconGlyph { text: storageRow.glyph; size: AppTheme.iconS; color: AppTheme.colors.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label { Layout.fillWidth: true; text: storageRow.title; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurface }
                Label {
                    objectName: storageRow.objectName + "Subtitle"
                    Layout.fillWidth: true
                    visible: storageRow.subtitle !== ""
                    text: storageRow.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: storageRow.subtitleLines > 0 ? storageRow.subtitleLines : 100
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            AppButton {
                objectName: storageRow.objectName + "Action"
                visible: storageRow.actionText !== ""
                kind: "text"
                text: storageRow.actionText
                enabled: storageRow.actionEnabled
                onClicked: storageRow.actionClicked()
            }
            IconGlyph {
                visible: storageRow.chevron
                text: MaterialIcons.chevronRight
                size: AppTheme.iconXxs
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    component Divider: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    component SectionHeader: Label {
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spaceS
        font.weight: Font.Bold
        color: AppTheme.colors.onSurface
    }

    ColumnLayout {
        id: column
        visible: !page.storage.loading
        width: parent.width
        spacing: AppTheme.spaceXs

        // The usage block.
        ColumnLayout {
            objectName: "storageUsage"
            Layout.fillWidth: true
            visible: page.storage.diskKnown
            spacing: AppTheme.spaceS
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: page.texts.storageUsed; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                Label {
                    objectName: "storageUsedPercent"
                    text: page.storage.usedPercentText
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    color: AppTheme.colors.primary
                }
            }
            ProgressBar { Layout.fillWidth: true; from: 0; to: 1; value: page.storage.usedFraction }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "storageUsedOfTotal"
                    Layout.fillWidth: true
                    text: page.storage.usedOfTotalText
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
                Label {
                    objectName: "storageFree"
                    text: page.storage.freeText
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
        Label {
            objectName: "storageDiskUnavailable"
            Layout.fillWidth: true
            visible: !page.storage.diskKnown
            text: page.texts.diskUnavailable
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurfaceVariant
        }
        Divider { }
        StorageRow {
            objectName: "storageChatMessages"
            glyph: MaterialIcons.chat
            title: page.texts.chatStorage
            subtitle: page.texts.chatStorageLine
            chevron: true
            onClicked: page.storage.manageRoomMessages()
        }
        StorageRow {
            objectName: "storageExport"
            glyph: MaterialIcons.archive
            title: page.texts.export
            onClicked: page.storage.exportMessageBackup()
        }
        StorageRow {
            objectName: "storageImport"
            glyph: MaterialIcons.fileDownload
            title: page.texts.import
            onClicked: page.storage.importMessageBackup()
        }
        StorageRow {
            objectName: "storageCloudFiles"
            glyph: MaterialIcons.cloudDownload
            title: page.texts.cloudFiles
            subtitle: page.texts.cloudFilesLine
            chevron: true
            enabled: !page.storage.busy
            onClicked: if (page.router) page.router.push("/storage/cloud")
        }
        Divider { }
        SectionHeader { text: page.texts.appCache }
        StorageRow {
            objectName: "storageMediaProxy"
            glyph: MaterialIcons.movie
            title: page.texts.mediaProxy
            subtitle: page.storage.mediaProxyText
            actionText: page.texts.clear
            onActionClicked: page.storage.clearMediaProxyCache()
        }
        StorageRow {
            objectName: "storageToolkit"
            glyph: MaterialIcons.image
            title: page.texts.toolkit
            subtitle: page.storage.toolkitText
            actionText: page.texts.clear
            onActionClicked: page.storage.clearToolkitCache()
        }
        StorageRow {
            objectName: "storageFileCache"
            glyph: MaterialIcons.insertDriveFile
            title: page.texts.fileCache
            subtitle: page.storage.fileCacheText
            actionText: page.texts.clear
            onActionClicked: page.storage.clearFileCache()
            onClicked: fileCacheSheet.open()
        }
        StorageRow {
            objectName: "storageStickers"
            glyph: MaterialIcons.insertEmoticon
            title: page.texts.stickers
            subtitle: page.storage.stickerText
            actionText: page.texts.clear
            onActionClicked: page.storage.clearStickerCache()
        }
        Button {
            objectName: "storageClearAll"
            Layout.fillWidth: true
            enabled: !page.storage.busy
            onClicked: page.storage.clearAllCaches()
            contentItem: RowLayout {
                spacing: AppTheme.spaceS
                Item { Layout.fillWidth: true }
                IconGlyph {
                    visible: !page.storage.busy
                    text: MaterialIcons.trash
                    size: AppTheme.iconXxs
                    color: AppTheme.colors.primary
                }
                BusyIndicator {
                    objectName: "storageClearAllBusy"
                    visible: page.storage.busy
                    running: visible
                    implicitWidth: 18
                    implicitHeight: 18
                    padding: 0
                }
                Label { text: page.texts.clearAll; textFormat: Text.PlainText; color: AppTheme.colors.primary }
                Item { Layout.fillWidth: true }
            }
        }
        Divider { }
        SectionHeader { text: page.texts.localDatabase }
        StorageRow {
            objectName: "storageOpenFolder"
            visible: page.storage.showDatabaseFolder
            glyph: MaterialIcons.openInNew
            title: page.texts.openFolder
            subtitle: page.storage.databasePath
            subtitleLines: 2
            onClicked: page.storage.openDatabaseFolder()
        }
        StorageRow {
            objectName: "storageDatabase"
            glyph: MaterialIcons.inbox
            title: page.texts.database
            subtitle: page.storage.databaseText
            actionText: page.texts.reset
            onActionClicked: page.storage.confirmResetLocalMessages()
        }
    }

    Connections {
        target: page.storage
        function onRoomSheetRequested() { roomSheet.open() }
        function onRoomSheetCloseRequested() { roomSheet.close() }
        function onResetSheetRequested(roomCount, messageCount, databaseSize) {
            resetSheet.roomCount = roomCount
            resetSheet.messageCount = messageCount
            resetSheet.databaseSize = databaseSize
            resetSheet.open()
        }
        function onLimitSaved() {
            limitDialog.close()
            fileCacheSheet.close()
        }
    }

    // The stored messages per chat, largest first, each with its own clear.
    AppBottomSheet {
        id: roomSheet
        objectName: "storageRoomSheet"
        parent: Overlay.overlay
        builder: Component {
            ColumnLayout {
                objectName: "storageRoomSheetBody"
                spacing: 0
                implicitHeight: Math.min((roomSheet.parent ? roomSheet.parent.height : 600) * 0.92,
                                         title.implicitHeight + body.implicitHeight + 2 * AppTheme.spaceL)
                Label {
                    id: title
                    Layout.fillWidth: true
                    Layout.margins: AppTheme.spaceL
                    text: page.texts.chatStorage
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    font.weight: Font.DemiBold
                }
                Item {
                    id: body
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    implicitHeight: page.storage.rooms.count === 0 ? empty.implicitHeight + 2 * AppTheme.spaceXxl
                                                                   : list.contentHeight
                    Label {
                        id: empty
                        objectName: "storageNoMessages"
                        anchors.centerIn: parent
                        visible: page.storage.rooms.count === 0
                        text: page.texts.noMessages
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    ListView {
                        id: list
                        objectName: "storageRoomList"
                        anchors.fill: parent
                        clip: true
                        model: page.storage.rooms
                        delegate: ItemDelegate {
                            id: roomRow
                            required property int index
                            required property string key
                            required property string title
                            required property string subtitle
                            objectName: "storageRoom_" + key
                            width: ListView.view.width
                            contentItem: RowLayout {
                                spacing: AppTheme.spaceM
                                IconGlyph { text: MaterialIcons.chat; size: AppTheme.iconS; color: AppTheme.colors.primary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: AppTheme.spaceXxs
                                    // Names come from the server: never read as markup.
                                    Label {
                                        Layout.fillWidth: true
                                        text: roomRow.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: roomRow.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.typeCaption
                                        color: AppTheme.colors.onSurfaceVariant
                                    }
                                }
                                AppButton {
                                    objectName: "storageRoomClear_" + roomRow.key
                                    kind: "text"
                                    text: page.texts.clear
                                    onClicked: page.storage.clearRoomMessages(roomRow.key)
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                visible: roomRow.index < list.count - 1
                                color: AppTheme.colors.outlineVariant
                            }
                        }
                    }
                }
            }
        }
    }

    // What a reset would delete, and the reset itself after a 1.5 s hold.
    AppBottomSheet {
        id: resetSheet
        objectName: "storageResetSheet"
        property int roomCount: 0
        property int messageCount: 0
        property string databaseSize
        parent: Overlay.overlay
        builder: Component {
            LocalMessagesSummaryTile {
                roomCount: resetSheet.roomCount
                messageCount: resetSheet.messageCount
                databaseSize: resetSheet.databaseSize
                onReset: {
                    resetSheet.close()
                    page.storage.resetLocalMessages()
                }
            }
        }
    }

    // The file cache's limit line and its editor.
    AppBottomSheet {
        id: fileCacheSheet
        objectName: "storageFileCacheSheet"
        parent: Overlay.overlay
        builder: Component {
            ColumnLayout {
                spacing: AppTheme.spaceS
                implicitHeight: Math.min((fileCacheSheet.parent ? fileCacheSheet.parent.height : 600) * 0.6,
                                         implicitContentHeight)
                readonly property real implicitContentHeight: sheetTitle.implicitHeight + limitRow.implicitHeight
                                                              + line.implicitHeight + 4 * AppTheme.spaceL
                Label {
                    id: sheetTitle
                    Layout.fillWidth: true
                    Layout.margins: AppTheme.spaceL
                    Layout.bottomMargin: 0
                    text: page.texts.fileCacheSettings
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    font.weight: Font.DemiBold
                }
                ItemDelegate {
                    id: limitRow
                    objectName: "storageCacheLimitRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceS
                    Layout.rightMargin: AppTheme.spaceS
                    onClicked: {
                        limitDialog.initialText = page.storage.cacheLimitInput
                        limitDialog.open()
                    }
                    contentItem: SettingRow {
                        icon: MaterialIcons.settings
                        title: page.texts.cacheLimit
                        description: page.storage.cacheLimitText
                        IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                    }
                }
                Label {
                    id: line
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    Layout.bottomMargin: AppTheme.spaceL
                    text: page.texts.fileCacheLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
    }

    CacheLimitDialog {
        id: limitDialog
        parent: Overlay.overlay
        storage: page.storage
    }
}
