import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.stickers

// One pack of the collection: dragged by its handle, expanded to show all its stickers, removed
// at once with its delete button.
ReorderableRow {
    id: card
    required property string packId
    required property string name
    required property string description
    required property var stickers
    property var texts: ({})
    property bool expanded: false
    signal removeRequested()

    Pane {
        width: card.width
        padding: 0
        background: Rectangle {
            radius: AppTheme.cardRadius
            color: AppTheme.current.cardColor
            border.color: card.lifted ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
        }
        contentItem: ColumnLayout {
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceS
                spacing: AppTheme.spaceS
                ReorderHandle {
                    objectName: "packDragHandle"
                    list: card.list
                    row: card
                    index: card.index
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceXxs
                    Label {
                        objectName: "ownedPackName"
                        Layout.fillWidth: true
                        text: card.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: card.description !== ""
                        text: card.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: AppTheme.colors.onSurfaceVariant
                        font.pixelSize: AppTheme.typeCaption
                    }
                }
                ToolButton {
                    objectName: "ownedPackExpand"
                    contentItem: IconGlyph { text: card.expanded ? MaterialIcons.expandLess : MaterialIcons.expandMore }
                    onClicked: card.expanded = !card.expanded
                }
                ToolButton {
                    objectName: "ownedPackRemove"
                    contentItem: IconGlyph { text: MaterialIcons.trash; color: AppTheme.colors.error }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: card.texts.removePack
                    onClicked: card.removeRequested()
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: card.expanded && card.stickers.length > 0 ? 64 : 0
                clip: true
                Behavior on implicitHeight {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                ListView {
                    objectName: "ownedPackStickers"
                    anchors.fill: parent
                    anchors.leftMargin: AppTheme.spaceS
                    anchors.rightMargin: AppTheme.spaceS
                    orientation: ListView.Horizontal
                    model: card.stickers
                    delegate: Item {
                        required property var modelData
                        width: 52
                        height: 64
                        StickerTile {
                            anchors.centerIn: parent
                            width: 44
                            height: 44
                            fileHash: parent.modelData.fileHash
                            fileType: parent.modelData.fileType
                        }
                    }
                }
            }
        }
    }
}
