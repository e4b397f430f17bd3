import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// The images of a post: one full-width card, or a pager that shows the edge of the next image,
// with dots for two to eight images.
ColumnLayout {
    id: strip
    objectName: "attachmentImageStrip"
    property var images            // a list model with the `attachment` role
    property var gallery
    readonly property int count: images ? images.count : 0
    property int currentPage: 0
    visible: count > 0
    spacing: 8

    ListView {
        id: pager
        objectName: "imageStripPager"
        Layout.fillWidth: true
        Layout.preferredHeight: 240
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: strip.count > 1
        model: strip.images
        readonly property real pageWidth: strip.count > 1 ? width * 0.78 : width
        onCurrentIndexChanged: strip.currentPage = currentIndex
        delegate: Item {
            id: page
            required property int index
            required property var attachment
            width: pager.pageWidth + (index < strip.count - 1 && strip.count > 1 ? 8 : 0)
            height: 240
            Rectangle {
                width: pager.pageWidth
                height: 240
                radius: 20
                clip: true
                color: "transparent"
                layer.enabled: true
                FileMessageCard {
                    objectName: "imageStripCard"
                    anchors.fill: parent
                    attachment: page.attachment
                    inlinePreview: true
                    compact: false
                    galleryImages: strip.gallery
                    galleryIndex: page.index
                }
            }
        }
    }

    PageIndicatorDots {
        Layout.alignment: Qt.AlignHCenter
        visible: strip.count >= 2 && strip.count <= 8
        count: strip.count
        current: strip.currentPage
    }
}
