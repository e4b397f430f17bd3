import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views.stickers

// Five square cells a row, 8 px apart inside 12 px of padding, each a sticker in a rounded box;
// dragged to scroll with any pointer, not only with the wheel.
GridView {
    id: grid
    property bool filled: false
    signal cellTapped(int index)

    readonly property real gap: AppTheme.spaceS
    leftMargin: AppTheme.spaceM
    rightMargin: AppTheme.spaceM
    topMargin: AppTheme.spaceM
    bottomMargin: AppTheme.spaceM
    cellWidth: Math.max(1, (width - leftMargin - rightMargin + gap) / 5)
    cellHeight: cellWidth
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar {}

    delegate: Item {
        id: cell
        required property int index
        required property string key
        required property string fileHash
        required property string fileType
        property string title: model.title !== undefined ? model.title : ""
        objectName: key
        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            id: box
            width: cell.width - grid.gap
            height: width
            radius: AppTheme.radiusS
            color: grid.filled ? AppTheme.colors.surfaceContainerHighest
                               : (hover.hovered ? AppTheme.colors.surfaceContainerHigh : "transparent")

            StickerTile {
                anchors.fill: parent
                anchors.margins: AppTheme.spaceXs
                fileHash: cell.fileHash
                fileType: cell.fileType
                onTapped: grid.cellTapped(cell.index)
            }
            HoverHandler { id: hover }
            ToolTip.visible: hover.hovered && cell.title !== ""
            Accessible.name: ToolTip.text
            ToolTip.text: cell.title
            ToolTip.delay: 500
        }
    }
}
