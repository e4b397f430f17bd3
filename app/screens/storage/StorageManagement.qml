import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.views.file
import Pellmar.screens.storage

// The user's own files on the server: the quota, every upload with its references, and their
// preview, release, delete and the upload of a new file.
Page {
    id: screen
    objectName: "storageManagementScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property StorageState storage: StorageState { }
    readonly property var texts: storage.texts

    Component.onCompleted: storage.load()

    function preview(name, attachment) {
        previewSheet.fileName = name
        previewSheet.attachment = attachment
        previewSheet.open()
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        implicitHeight: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "storageBack"
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                onClicked: if (screen.router) screen.router.pop()
            }
            Label {
                objectName: "storageTitle"
                Layout.fillWidth: true
                text: screen.storage.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "storageUpload"
                enabled: screen.storage.progress === undefined
                contentItem: IconGlyph { text: MaterialIcons.add; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.upload
                onClicked: screen.storage.uploadFile()
            }
            ToolButton {
                objectName: "storageRefresh"
                enabled: !screen.storage.loading
                contentItem: IconGlyph { text: MaterialIcons.refresh; color: parent.enabled ? AppTheme.colors.onSurface : AppTheme.colors.outline }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.refresh
                onClicked: screen.storage.load()
            }
        }
        TransferProgressBar {
            objectName: "storageUploadBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: screen.storage.progress !== undefined
            value01: screen.storage.progress
            barHeight: 3
        }
    }

    BusyIndicator {
        objectName: "storageLoading"
        anchors.centerIn: parent
        visible: screen.storage.status === "loading"
        running: visible
    }

    ErrorStateView {
        objectName: "storageError"
        anchors.fill: parent
        visible: screen.storage.status === "notLoggedIn" || screen.storage.status === "loadFailed"
        message: screen.storage.status === "notLoggedIn" ? screen.texts.notLoggedIn : screen.texts.loadFailed
        retryLabel: screen.texts.retry
        onRetry: screen.storage.load()
    }

    ColumnLayout {
        anchors.fill: parent
        visible: screen.storage.status === "ready"
        spacing: 0

        // The quota header.
        ColumnLayout {
            objectName: "storageQuota"
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "storageUsage"
                    Layout.fillWidth: true
                    text: screen.storage.usageText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "storagePercent"
                    text: screen.storage.percentText
                    textFormat: Text.PlainText
                    color: screen.storage.showsBar && screen.storage.nearlyFull ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
                }
            }
            ProgressBar {
                id: quotaBar
                objectName: "storageQuotaBar"
                visible: screen.storage.showsBar
                Layout.fillWidth: true
                from: 0
                to: 1
                value: screen.storage.barValue
                readonly property color tint: screen.storage.nearlyFull ? AppTheme.colors.error : AppTheme.colors.primary
                background: Rectangle { implicitHeight: 8; radius: 4; color: AppTheme.current.linearProgressTrack }
                contentItem: Item {
                    implicitHeight: 8
                    Rectangle { width: quotaBar.visualPosition * parent.width; height: 8; radius: 4; color: quotaBar.tint }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.current.divider }

        PullToRefreshView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            list: fileList
            alwaysScrollable: true
            onRefresh: screen.storage.load()
            ListView {
                id: fileList
                objectName: "storageFileList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                model: screen.storage.files
                header: Item {
                    width: ListView.view ? ListView.view.width : 0
                    visible: screen.storage.fileCount === 0
                    height: visible ? empty.implicitHeight + (Window.window ? Window.window.height * 0.18 : 100) : 0
                    EmptyStateView {
                        id: empty
                        objectName: "storageEmpty"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        icon: MaterialIcons.cloudDownload
                        title: screen.texts.empty
                        action: AppButton {
                            objectName: "storageEmptyUpload"
                            kind: "filled"
                            text: screen.texts.upload
                            enabled: screen.storage.progress === undefined
                            onClicked: screen.storage.uploadFile()
                        }
                    }
                }
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string hash
                    required property string name
                    required property string subtitle
                    required property string iconName
                    required property string accent
                    required property bool showsThumbnail
                    required property var attachment
                    objectName: "storageFileRow"
                    width: ListView.view.width
                    readonly property color accentColor: accent === "tertiary" ? AppTheme.colors.tertiary
                                                       : accent === "error" ? AppTheme.colors.error
                                                       : accent === "secondary" ? AppTheme.colors.secondary
                                                       : accent === "primary" ? AppTheme.colors.primary
                                                       : AppTheme.colors.onSurfaceVariant
                    onClicked: screen.preview(name, attachment)
                    contentItem: RowLayout {
                        spacing: 12
                        Item {
                            implicitWidth: 44
                            implicitHeight: 44
                            Component {
                                id: typeIcon
                                Rectangle {
                                    width: 44
                                    height: 44
                                    radius: 8
                                    color: Qt.rgba(row.accentColor.r, row.accentColor.g, row.accentColor.b, 0.12)
                                    IconGlyph { anchors.centerIn: parent; text: MaterialIcons[row.iconName]; size: 24; color: row.accentColor }
                                }
                            }
                            Loader { sourceComponent: row.showsThumbnail ? thumb : typeIcon }
                            Component {
                                id: thumb
                                ServerFileThumbnail { hash: row.hash; size: 44; fallback: typeIcon }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "storageRowName"
                                Layout.fillWidth: true
                                text: row.name
                                textFormat: Text.PlainText
                                maximumLineCount: 2
                                wrapMode: Text.WrapAnywhere
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                objectName: "storageRowSubtitle"
                                Layout.fillWidth: true
                                text: row.subtitle
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        ToolButton {
                            objectName: "storageRowPreview"
                            contentItem: IconGlyph { text: MaterialIcons.visibility; color: AppTheme.colors.onSurfaceVariant }
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: screen.texts.preview
                            onClicked: screen.preview(row.name, row.attachment)
                        }
                        ToolButton {
                            objectName: "storageRowMenu"
                            contentItem: IconGlyph { text: MaterialIcons.moreVert; color: AppTheme.colors.onSurfaceVariant }
                            onClicked: menu.popup()
                            Menu {
                                id: menu
                                MenuItem {
                                    objectName: "storageRowRelease"
                                    text: screen.texts.release
                                    onTriggered: screen.storage.releaseReference(row.hash, row.name)
                                }
                                MenuItem {
                                    id: deleteItem
                                    objectName: "storageRowDelete"
                                    text: screen.texts["delete"]
                                    contentItem: Label { text: deleteItem.text; textFormat: Text.PlainText; color: AppTheme.colors.error; leftPadding: 12 }
                                    onTriggered: screen.storage.deleteFile(row.hash, row.name)
                                }
                            }
                        }
                    }
                    // Dividers indented 72.
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 72
                        height: 1
                        visible: row.index < screen.storage.fileCount - 1
                        color: AppTheme.current.divider
                    }
                }
            }
        }
    }

    AppBottomSheet {
        id: previewSheet
        objectName: "storagePreviewSheet"
        property string fileName
        property var attachment: ({})
        parent: Overlay.overlay
        builder: Component {
            SheetFrame {
                title: previewSheet.fileName
                heightFactor: 0.8
                body: Component {
                    Item {
                        implicitHeight: card.implicitHeight + 32
                        FileMessageCard {
                            id: card
                            objectName: "storagePreviewCard"
                            anchors.fill: parent
                            anchors.margins: 16
                            attachment: previewSheet.attachment
                            inlinePreview: false
                            compact: false
                        }
                    }
                }
            }
        }
    }
}
