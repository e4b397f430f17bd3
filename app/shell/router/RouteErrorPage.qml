import QtQuick
import QtQuick.Controls

// A route whose arguments are invalid: one centred line.
Page {
    id: page
    property string text
    Label {
        objectName: "routeErrorText"
        anchors.centerIn: parent
        text: page.text
    }
}
