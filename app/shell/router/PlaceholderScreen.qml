import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// Stands for a screen that is not built yet, and says so; a pushed one has its way back.
Page {
    id: page
    objectName: "placeholderScreen"
    property string screenName
    property string location
    property var args: ({})
    property bool canGoBack: false
    // Built views a placeholder's later screen will host, named so the user knows where they go.
    readonly property var hostedViews: ({})
    signal backRequested()
    background: null

    PageBackButton {
        visible: page.canGoBack
        x: 8
        y: 8
        onClicked: page.backRequested()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        spacing: AppTheme.spaceS
        Label {
            objectName: "placeholderScreenTitle"
            Layout.alignment: Qt.AlignHCenter
            text: page.screenName
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeHeadlineSmall
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Placeholder: this screen is not built yet (" + page.location + ")"
            textFormat: Text.PlainText
            opacity: 0.7
        }
        Label {
            objectName: "placeholderHostedViews"
            visible: text !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.hostedViews[page.screenName] || ""
            textFormat: Text.PlainText
            opacity: 0.7
        }
    }
}
