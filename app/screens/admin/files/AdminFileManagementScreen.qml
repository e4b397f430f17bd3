import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file
import Pellmar.screens.admin

// Every file stored on the server: the owner filter, the summary over the shown files, a row per
// file with Preview and Force Delete.
Item {
    id: screen
    objectName: "adminFileManagementScreen"
    property ServerFilesState files: ServerFilesState { }
    readonly property var t: files.texts
    property bool canGoBack: false
    signal backRequested()

    Component.onCompleted: files.load()
    Component.onDestruction: files.close()

    function openPreview(row) {
        const shown = files.preview(row)
        if (shown.attachment === undefined)
            return
        previewSheet.fileName = shown.title
        previewSheet.attachment = shown.attachment
        previewSheet.open()
    }

    ConstrainedPageScaffold {
        anchors.fill: parent
        title: screen.t.title
        maxContentWidth: 960
        actions: [
            ToolButton {
                objectName: "adminFilesBack"
                visible: screen.canGoBack
                contentItem: IconGlyph { text: MaterialIcons.arrowBack }
                onClicked: screen.backRequested()
            },
            ToolButton {
                objectName: "adminFilesRefresh"
                enabled: !screen.files.loading
                contentItem: IconGlyph { text: MaterialIcons.refresh }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.t.refresh
                onClicked: screen.files.load()
            }
        ]

        AdminNoAccess {
            anchors.fill: parent
            visible: !screen.files.staff
            message: screen.t.noAccess
        }
        ColumnLayout {
            anchors.fill: parent
            visible: screen.files.staff
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceL
                spacing: AppTheme.spaceM
                AdminSearchField {
                    id: uidField
                    objectName: "adminFilesUidField"
                    Layout.fillWidth: true
                    hint: screen.t.filterHint
                    clearTip: screen.t.cancel
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: screen.files.uidText
                    onChanged: value => screen.files.uidText = value
                    onSubmitted: screen.files.applyUidFilter()
                }
                AppButton {
                    objectName: "adminFilesFilter"
                    kind: "filled"
                    text: screen.t.filter
                    onClicked: screen.files.applyUidFilter()
                }
            }
            Label {
                objectName: "adminFilesFilterError"
                Layout.leftMargin: AppTheme.spaceL
                visible: text !== ""
                text: screen.files.filterError
                textFormat: Text.PlainText
                color: AppTheme.colors.error
                font.pixelSize: AppTheme.typeSmall
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.colors.outlineVariant }
            Label {
                objectName: "adminFilesSummary"
                Layout.margins: AppTheme.spaceM
                Layout.leftMargin: AppTheme.spaceL
                text: screen.files.summary
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.colors.outlineVariant }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                BusyIndicator {
                    objectName: "adminFilesLoading"
                    anchors.centerIn: parent
                    visible: screen.files.loading
                    running: visible
                }
                PullToRefreshView {
                    anchors.fill: parent
                    visible: !screen.files.loading
                    list: screen.files.shownCount > 0 && screen.files.error === "" ? list : null
                    alwaysScrollable: list === null
                    onRefresh: screen.files.load()
                    ErrorRetryView {
                        objectName: "adminFilesError"
                        anchors.fill: parent
                        visible: screen.files.error !== ""
                        message: screen.t.loadFailed
                        retryLabel: screen.t.retry
                        onRetry: screen.files.load()
                    }
                    EmptyMessageView {
                        objectName: "adminFilesEmpty"
                        anchors.fill: parent
                        visible: screen.files.error === "" && screen.files.shownCount === 0
                        icon: MaterialIcons.insertDriveFile
                        message: screen.files.emptyText
                    }
                    ListView {
                        id: list
                        objectName: "adminFilesList"
                        anchors.fill: parent
                        visible: screen.files.error === "" && screen.files.shownCount > 0
                        model: screen.files.files
                        clip: true
                        delegate: ItemDelegate {
                            id: row
                            required property int index
                            required property string fileName
                            required property string subtitle
                            required property bool canDelete
                            required property bool deleting
                            objectName: "adminFileRow"
                            width: list.width
                            onClicked: screen.openPreview(index)
                            contentItem: RowLayout {
                                spacing: AppTheme.spaceM
                                IconGlyph { text: MaterialIcons.insertDriveFile; color: AppTheme.colors.primary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: AppTheme.spaceXxs
                                    Label {
                                        objectName: "adminFileName"
                                        Layout.fillWidth: true
                                        text: row.fileName !== "" ? row.fileName : screen.t.unknown
                                        textFormat: Text.PlainText
                                        maximumLineCount: 2
                                        wrapMode: Text.Wrap
                                        elide: Text.ElideRight
                                        color: AppTheme.colors.onSurface
                                    }
                                    Label {
                                        objectName: "adminFileSubtitle"
                                        Layout.fillWidth: true
                                        text: row.subtitle
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font.pixelSize: AppTheme.typeCaption
                                        color: AppTheme.colors.onSurfaceVariant
                                    }
                                }
                                ToolButton {
                                    objectName: "adminFilePreview"
                                    contentItem: IconGlyph { text: MaterialIcons.visibility }
                                    ToolTip.visible: hovered
                                    Accessible.name: ToolTip.text
                                    ToolTip.text: screen.t.preview
                                    onClicked: screen.openPreview(row.index)
                                }
                                ToolButton {
                                    objectName: "adminFileForceDelete"
                                    enabled: row.canDelete && !row.deleting
                                    contentItem: IconGlyph {
                                        text: MaterialIcons.deleteForever
                                        color: AppTheme.colors.error
                                        opacity: parent.enabled ? 1 : 0.38
                                    }
                                    ToolTip.visible: hovered
                                    Accessible.name: ToolTip.text
                                    ToolTip.text: screen.t.forceDelete
                                    onClicked: screen.files.forceDelete(row.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppBottomSheet {
        id: previewSheet
        objectName: "adminFilePreviewSheet"
        property string fileName
        property var attachment: ({})
        parent: Overlay.overlay
        builder: Component {
            SheetFrame {
                title: previewSheet.fileName
                heightFactor: 0.8
                body: Component {
                    Item {
                        implicitHeight: card.implicitHeight + 2 * AppTheme.spaceL
                        FileMessageCard {
                            id: card
                            objectName: "adminFilePreviewCard"
                            anchors.fill: parent
                            anchors.margins: AppTheme.spaceL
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
