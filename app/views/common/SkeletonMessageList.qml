import QtQuick
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A chat while its first page loads: eight bubbles of varied widths, every third on the right.
Column {
    id: list
    objectName: "skeletonMessageList"
    topPadding: AppTheme.spaceS
    bottomPadding: AppTheme.spaceS
    leftPadding: AppTheme.spaceM
    rightPadding: AppTheme.spaceM
    // Row i's bubble width.
    function bubbleWidth(i) { return (i * 53) % 140 + 120 }
    Repeater {
        model: 8
        delegate: Item {
            id: row
            required property int index
            readonly property bool atEnd: index % 3 === 2
            width: list.width - list.leftPadding - list.rightPadding
            height: (atEnd ? 40 : 40 + 10 + AppTheme.spaceXs) + 2 * AppTheme.spaceS
            RowLayout {
                visible: !row.atEnd
                y: AppTheme.spaceS
                spacing: AppTheme.spaceS
                SkeletonBox { Layout.alignment: Qt.AlignTop; implicitWidth: 40; implicitHeight: 40; radius: AppTheme.radiusFull }
                ColumnLayout {
                    spacing: AppTheme.spaceXs
                    SkeletonBox { implicitWidth: 64; implicitHeight: 10 }
                    SkeletonBox { objectName: "skeletonBubble"; implicitWidth: list.bubbleWidth(row.index); implicitHeight: 40 }
                }
            }
            SkeletonBox {
                visible: row.atEnd
                objectName: "skeletonBubble"
                y: AppTheme.spaceS
                anchors.right: parent.right
                width: list.bubbleWidth(row.index)
                height: 40
            }
        }
    }
}
