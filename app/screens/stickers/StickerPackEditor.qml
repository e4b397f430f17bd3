import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.stickers
import Pellmar.screens.stickers

// The page on which a pack's creator adds stickers from image files, deletes and reorders them,
// and deletes the pack. `closeRequested()` asks the host to take it away (back, or the pack gone).
Page {
    id: page
    objectName: "stickerPackEditor"
    property alias pack: ctl.pack
    readonly property alias editorState: ctl
    signal closeRequested()

    StickerPackEditorState {
        id: ctl
        objectName: "stickerPackEditorState"
        onCodeRequested: code => {
            addDialog.defaultCode = code
            addDialog.open()
        }
        onCloseRequested: page.closeRequested()
    }
    Component.onDestruction: ctl.dispose()

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            PageBackButton {
                objectName: "editorBack"
                onClicked: page.closeRequested()
            }
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceS
                text: ctl.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "deletePackButton"
                contentItem: IconGlyph { text: MaterialIcons.trash; color: AppTheme.colors.error }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.deletePack
                onClicked: ctl.deletePack()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spaceL
        spacing: AppTheme.spaceM

        Pane {
            objectName: "editorHeaderCard"
            Layout.fillWidth: true
            padding: AppTheme.spaceM
            background: Rectangle {
                radius: AppTheme.cardRadius
                color: AppTheme.current.cardColor
                border.color: AppTheme.colors.outlineVariant
            }
            contentItem: RowLayout {
                spacing: AppTheme.spaceM
                Item {
                    implicitWidth: 56
                    implicitHeight: 56
                    StickerTile {
                        anchors.fill: parent
                        visible: ctl.iconHash !== ""
                        fileHash: ctl.iconHash
                        fileType: "unknown"
                    }
                    IconGlyph {
                        anchors.centerIn: parent
                        visible: ctl.iconHash === ""
                        text: MaterialIcons.insertEmoticon
                        size: AppTheme.iconL
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceXxs
                    Label {
                        Layout.fillWidth: true
                        text: ctl.name
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: ctl.description !== ""
                        text: ctl.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Rectangle {
                        implicitWidth: chipRow.implicitWidth + 2 * AppTheme.spaceS
                        implicitHeight: chipRow.implicitHeight + AppTheme.spaceXs
                        radius: AppTheme.radiusS
                        color: AppTheme.colors.secondaryContainer
                        RowLayout {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: AppTheme.spaceXs
                            IconGlyph { text: MaterialIcons.insertEmoticon; size: AppTheme.iconXxs }
                            Label {
                                objectName: "editorCodeChip"
                                text: ":" + ctl.prefix + "+"
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeCaption
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "editorStickerCount"
            text: ctl.countText
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "editorEmpty"
                anchors.centerIn: parent
                visible: ctl.stickers.count === 0
                text: ctl.texts.noPacks
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            ReorderableList {
                id: stickerList
                objectName: "editorStickerList"
                anchors.fill: parent
                visible: ctl.stickers.count > 0
                spacing: AppTheme.spaceS
                clip: true
                bottomMargin: 88 // the floating button covers no row
                model: ctl.stickers
                onMoveRequested: (oldIndex, newIndex) => ctl.reorderStickers(oldIndex, newIndex)
                delegate: ReorderableRow {
                    id: row
                    required property string stickerId
                    required property string title
                    required property string code
                    required property string fileHash
                    required property string fileType
                    objectName: "editorSticker-" + stickerId
                    list: stickerList
                    Pane {
                        width: row.width
                        padding: AppTheme.spaceS
                        background: Rectangle {
                            radius: AppTheme.cardRadius
                            color: AppTheme.current.cardColor
                            border.color: row.lifted ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
                        }
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            ReorderHandle {
                                objectName: "stickerDragHandle"
                                list: stickerList
                                row: row
                                index: row.index
                            }
                            StickerTile {
                                Layout.preferredWidth: 52
                                Layout.preferredHeight: 52
                                fileHash: row.fileHash
                                fileType: row.fileType
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceXxs
                                Label {
                                    objectName: "editorStickerTitle"
                                    Layout.fillWidth: true
                                    text: row.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.code
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.typeCaption
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            ToolButton {
                                objectName: "deleteStickerButton"
                                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.error }
                                onClicked: ctl.deleteSticker(row.stickerId)
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addStickerButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spaceXxl
        enabled: !ctl.busy
        highlighted: true
        padding: AppTheme.spaceL
        radius: AppTheme.radiusL
        contentItem: RowLayout {
            spacing: AppTheme.spaceS
            Item {
                implicitWidth: AppTheme.iconM
                implicitHeight: AppTheme.iconM
                IconGlyph {
                    anchors.centerIn: parent
                    visible: !ctl.busy
                    text: MaterialIcons.add
                    color: AppTheme.colors.onPrimary
                }
                BusyIndicator {
                    objectName: "addStickerBusy"
                    anchors.fill: parent
                    padding: 0
                    visible: ctl.busy
                    running: visible
                }
            }
            Label { text: ctl.texts.addSticker; textFormat: Text.PlainText; color: AppTheme.colors.onPrimary }
        }
        onClicked: ctl.addSticker()
    }

    AddStickerDialog {
        id: addDialog
        parent: Overlay.overlay
        texts: ctl.texts
        onCodeAccepted: code => ctl.submitCode(code)
        onDismissed: ctl.cancelAdd()
    }
}
