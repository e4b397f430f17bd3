import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.services
import Pellmar.shell
import Pellmar.shell.theme

// Mounted by the start-up until the root view exists; says so on screen.
Page {
    id: page
    objectName: "startupPlaceholderPage"
    required property ClientApp clientApp

    ColumnLayout {
        anchors.centerIn: parent
        spacing: AppTheme.spaceM

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: AppInfo.name
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeHeadline
        }
        Label {
            objectName: "placeholderNote"
            Layout.alignment: Qt.AlignHCenter
            text: ViewTexts.texts.startupPlaceholder
            textFormat: Text.PlainText
            opacity: 0.7
        }
        Label {
            objectName: "placeholderRoute"
            Layout.alignment: Qt.AlignHCenter
            text: ViewTexts.texts.startupFirstRoute + page.clientApp.firstRoute
            textFormat: Text.PlainText
        }
        Label {
            objectName: "placeholderRepaired"
            Layout.alignment: Qt.AlignHCenter
            visible: page.clientApp.prefsRepaired
            text: ViewTexts.texts.startupPrefsRepaired
            textFormat: Text.PlainText
        }
    }
}
