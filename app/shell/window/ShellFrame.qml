import QtQuick
import QtQuick.Layouts
import Pellmar

// The title bar above the page of the top shell route; the page takes all remaining space. The
// resize grips of a frameless window lie over both.
ThemeScope {
    id: frame
    objectName: "shellFrame"
    property Item page

    onPageChanged: {
        if (!page)
            return
        page.parent = pageHolder
        page.anchors.fill = pageHolder
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        WindowTitleBar {
            Layout.fillWidth: true
            title: "Pellmar Client"
        }
        Item {
            id: pageHolder
            objectName: "shellPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
    WindowResizeHandles {
        anchors.fill: parent
        z: 1
    }
}
