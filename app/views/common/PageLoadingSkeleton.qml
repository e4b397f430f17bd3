import QtQuick
import QtQuick.Layouts
import Pellmar.shell.theme

// The placeholder of a page whose content is loading.
Flickable {
    id: page
    objectName: "pageLoadingSkeleton"
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    clip: true

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 0
        RowLayout {
            spacing: AppTheme.spaceM
            SkeletonBox { implicitWidth: 40; implicitHeight: 40; radius: AppTheme.radiusFull }
            ColumnLayout {
                spacing: AppTheme.spaceS
                SkeletonBox { implicitWidth: 120; implicitHeight: 12 }
                SkeletonBox { implicitWidth: 80; implicitHeight: 10 }
            }
        }
        Item { implicitHeight: 24 }
        SkeletonBox { Layout.fillWidth: true; implicitHeight: 22 }
        Item { implicitHeight: 12 }
        SkeletonBox { Layout.fillWidth: true; implicitHeight: 14 }
        Item { implicitHeight: 8 }
        SkeletonBox { Layout.fillWidth: true; implicitHeight: 14 }
        Item { implicitHeight: 8 }
        SkeletonBox {
            objectName: "skeletonShortLine"
            readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
            implicitWidth: Math.min(windowWidth, Math.max(120, 0.6 * windowWidth))
            implicitHeight: 14
        }
        Item { implicitHeight: 24 }
        SkeletonBox { Layout.fillWidth: true; implicitHeight: 56 }
    }
}
