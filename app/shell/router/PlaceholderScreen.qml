import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Stands for a screen that is not built yet, and says so.
Page {
    id: page
    objectName: "placeholderScreen"
    property string screenName
    property string location
    property var args: ({})

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8
        Label {
            objectName: "placeholderScreenTitle"
            Layout.alignment: Qt.AlignHCenter
            text: page.screenName
            font.pixelSize: 24
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Placeholder: this screen is not built yet (" + page.location + ")"
            opacity: 0.7
        }
    }
}
