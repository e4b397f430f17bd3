import QtQuick
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A list of entries while it loads: `count` rows of an avatar and two lines.
Column {
    id: list
    objectName: "skeletonListView"
    property int count: 8
    topPadding: AppTheme.spaceS
    bottomPadding: AppTheme.spaceS
    // Row i's title width.
    function titleWidth(i) { return (i * 37) % 80 + 96 }
    Repeater {
        model: list.count
        delegate: RowLayout {
            id: row
            required property int index
            x: AppTheme.spaceL
            width: list.width - 2 * AppTheme.spaceL
            height: 40 + 2 * AppTheme.spaceM
            spacing: AppTheme.spaceM
            SkeletonBox { implicitWidth: 40; implicitHeight: 40; radius: AppTheme.radiusFull }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                SkeletonBox { objectName: "skeletonTitle"; implicitWidth: list.titleWidth(row.index); implicitHeight: 12 }
                SkeletonBox { Layout.fillWidth: true; implicitHeight: 10 }
            }
        }
    }
}
