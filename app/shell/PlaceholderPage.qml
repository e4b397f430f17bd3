import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell
import Pellmar.shell.theme

// Shown until the start-up sequence and the root view exist.
Page {
    id: page
    objectName: "placeholderPage"
    title: "Pellmar Client"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: AppTheme.spaceM

        Label {
            objectName: "placeholderTitle"
            Layout.alignment: Qt.AlignHCenter
            text: page.title
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeHeadline
        }
        Label {
            objectName: "placeholderNote"
            Layout.alignment: Qt.AlignHCenter
            text: "Placeholder page: the start-up sequence is not built yet. Version " + AppInfo.version
            textFormat: Text.PlainText
            opacity: 0.7
        }
    }
}
