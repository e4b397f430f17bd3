import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One of the user's own uploads, chosen to be sent again without uploading it: a sheet with a
// search field over the list the server keeps. picked(record) follows a tap on a row; closing
// the sheet or tapping outside it gives nothing.
AppBottomSheet {
    id: dialog
    objectName: "pickFromServerDialog"
    signal picked(var record)

    height: (parent ? parent.height : 600) * 0.85
    onFinished: result => {
        if (result !== undefined && result !== null)
            picked(result)
    }

    function accentColor(accent) {
        switch (accent) {
        case "tertiary": return AppTheme.colors.tertiary
        case "error": return AppTheme.colors.error
        case "secondary": return AppTheme.colors.secondary
        case "primary": return AppTheme.colors.primary
        default: return AppTheme.colors.onSurfaceVariant
        }
    }

    builder: Component {
        ColumnLayout {
            id: content
            signal closeRequested(var value)
            spacing: 0

            PickFromServerState {
                id: files
                objectName: "pickFromServerState"
                Component.onCompleted: open()
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                Layout.rightMargin: AppTheme.spaceXs
                Layout.topMargin: AppTheme.spaceS
                Label {
                    Layout.fillWidth: true
                    text: files.texts.title
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeTitleSmall
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "serverFilesClose"
                    contentItem: IconGlyph { text: MaterialIcons.windowClose; color: AppTheme.colors.onSurfaceVariant }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: files.texts.close
                    onClicked: content.closeRequested(null)
                }
            }

            TextField {
                id: search
                objectName: "serverFilesSearch"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                Layout.rightMargin: AppTheme.spaceL
                Layout.topMargin: AppTheme.spaceXs
                Layout.bottomMargin: AppTheme.spaceS
                Accessible.name: placeholderText
                placeholderText: files.texts.searchHint
                leftPadding: AppTheme.space4xl
                background: Rectangle {
                    radius: AppTheme.radiusXxl
                    color: AppTheme.colors.surfaceContainerHighest
                }
                IconGlyph {
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spaceM
                    anchors.verticalCenter: parent.verticalCenter
                    size: AppTheme.iconXs
                    text: MaterialIcons.search
                    color: AppTheme.colors.onSurfaceVariant
                }
                onTextChanged: files.query = text
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "serverFilesLoading"
                    anchors.centerIn: parent
                    visible: files.status === "loading"
                    running: visible
                }

                ColumnLayout {
                    objectName: "serverFilesError"
                    anchors.centerIn: parent
                    visible: files.status === "failed"
                    spacing: 0
                    IconGlyph {
                        Layout.alignment: Qt.AlignHCenter
                        size: AppTheme.space4xl
                        text: MaterialIcons.errorOutline
                        color: Qt.rgba(AppTheme.colors.onSurfaceVariant.r, AppTheme.colors.onSurfaceVariant.g,
                                       AppTheme.colors.onSurfaceVariant.b, 0.4)
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: AppTheme.spaceS
                        text: files.texts.loadFailed
                        textFormat: Text.PlainText
                    }
                    AppButton {
                        objectName: "serverFilesRetry"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: AppTheme.spaceM
                        kind: "filled"
                        text: files.texts.retry
                        onClicked: files.retry()
                    }
                }

                Label {
                    objectName: "serverFilesEmpty"
                    anchors.centerIn: parent
                    visible: files.status === "ready" && files.rows.length === 0
                    text: files.emptyText
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }

                ListView {
                    objectName: "serverFilesList"
                    anchors.fill: parent
                    clip: true
                    visible: files.status === "ready" && files.rows.length > 0
                    model: files.rows
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: "serverFileRow"
                        width: ListView.view.width
                        leftPadding: AppTheme.spaceL
                        rightPadding: AppTheme.spaceL
                        onClicked: content.closeRequested(files.record(modelData.index))

                        // A thin divider between rows, indented past the icon.
                        Rectangle {
                            anchors.bottom: parent.bottom
                            x: 72
                            width: parent.width - x
                            height: 1
                            visible: row.modelData.index < files.rows.length - 1
                            color: AppTheme.colors.outlineVariant
                        }

                        contentItem: RowLayout {
                            spacing: AppTheme.spaceL
                            Item {
                                Layout.preferredWidth: 44
                                Layout.preferredHeight: 44
                                Component {
                                    id: iconBox
                                    Rectangle {
                                        radius: AppTheme.radiusM
                                        readonly property color accent: dialog.accentColor(row.modelData.accent)
                                        color: Qt.rgba(accent.r, accent.g, accent.b, 0.12)
                                        IconGlyph {
                                            objectName: "serverFileIcon"
                                            anchors.centerIn: parent
                                            text: MaterialIcons[row.modelData.icon]
                                            color: parent.accent
                                        }
                                    }
                                }
                                Loader {
                                    anchors.fill: parent
                                    active: row.modelData.thumbnailHash === ""
                                    sourceComponent: iconBox
                                }
                                // An image's thumbnail through the file cache, the icon box until then
                                // and instead of it on failure.
                                Loader {
                                    anchors.fill: parent
                                    active: row.modelData.thumbnailHash !== ""
                                    sourceComponent: ServerFileThumbnail {
                                        hash: row.modelData.thumbnailHash
                                        size: 44
                                        fallback: iconBox
                                    }
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceXxs
                                Label {
                                    objectName: "serverFileName"
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeBody
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "serverFileSubtitle"
                                    Layout.fillWidth: true
                                    text: row.modelData.subtitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeSmall
                                    color: AppTheme.colors.onSurfaceVariant
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
