import QtQuick
import QtQuick.Controls

// A route whose arguments are invalid: one centred line, and the way back.
Page {
    id: page
    property string text
    property bool canGoBack: false
    signal backRequested()
    background: null

    PageBackButton {
        visible: page.canGoBack
        x: 8
        y: 8
        onClicked: page.backRequested()
    }
    Label {
        objectName: "routeErrorText"
        anchors.centerIn: parent
        text: page.text
        textFormat: Text.PlainText
    }
}
