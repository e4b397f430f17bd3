import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// Every pin of the group as it stood when the sheet opened. A tap closes the sheet and jumps to
// the message (found or not); those who may manage unpin from here.
AppBottomSheet {
    id: sheet
    objectName: "pinnedSheet"
    // The chat screen's pinnedSheet() at the opening.
    property var source: ({ pins: [], mayManage: false })
    signal jumpRequested(var mid)
    signal unpinRequested(var pinId)
    parent: Overlay.overlay
    // The loader of the sheet's state, set by the frame below; closing ends its lookups.
    property var pinsState: null
    onClosed: if (pinsState) pinsState.stop()
    onFinished: result => {
        if (result === undefined || result === null)
            return
        if (result.unpin !== undefined)
            sheet.unpinRequested(result.unpin)
        else
            sheet.jumpRequested(result.jump)
    }
    builder: Component {
        SheetFrame {
            id: frame
            PinnedMessagesSheetState { id: pins; source: sheet.source }
            Component.onCompleted: sheet.pinsState = pins
            title: pins.texts.title
            heightFactor: 0.7
            body: Component {
                Item {
                    implicitHeight: pins.rows.length === 0 ? emptyColumn.implicitHeight + 2 * AppTheme.space3xl
                                                           : list.contentHeight
                    ColumnLayout {
                        id: emptyColumn
                        objectName: "pinnedSheetEmpty"
                        anchors.centerIn: parent
                        visible: pins.rows.length === 0
                        spacing: AppTheme.spaceL
                        IconGlyph {
                            Layout.alignment: Qt.AlignHCenter
                            text: MaterialIcons.pushPin
                            size: AppTheme.iconXxl
                            color: Qt.alpha(AppTheme.colors.onSurfaceVariant, 0.4)
                        }
                        Label { text: pins.texts.empty; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                    }
                    ListView {
                        id: list
                        anchors.fill: parent
                        visible: pins.rows.length > 0
                        clip: true
                        model: pins.rows
                        delegate: PinnedMessageTile {
                            required property var modelData
                            objectName: "pinnedSheetRow"
                            width: ListView.view.width
                            row: modelData
                            canUnpin: pins.canManage
                            unpinLabel: pins.texts.unpin
                            onClicked: sheet.closeWith({ jump: modelData.mid })
                            onUnpinRequested: sheet.closeWith({ unpin: modelData.pinId })
                        }
                    }
                }
            }
        }
    }
}
