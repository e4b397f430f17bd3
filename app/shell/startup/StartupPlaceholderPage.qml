import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.services
import Pellmar.shell

// Mounted by the start-up until the root view exists; says so on screen.
Page {
    id: page
    objectName: "startupPlaceholderPage"
    required property ClientApp clientApp

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: AppInfo.name
            font.pixelSize: 28
        }
        Label {
            objectName: "placeholderNote"
            Layout.alignment: Qt.AlignHCenter
            text: L10n.pick("Placeholder page: the root view is not built yet.",
                            "占位页面：根视图尚未实现。",
                            "此乃佔位之頁：根視圖未成。")
            opacity: 0.7
        }
        Label {
            objectName: "placeholderRoute"
            Layout.alignment: Qt.AlignHCenter
            text: L10n.pick("First route: ", "首个路由：", "首途：") + page.clientApp.firstRoute
        }
        Label {
            objectName: "placeholderRepaired"
            Layout.alignment: Qt.AlignHCenter
            visible: page.clientApp.prefsRepaired
            text: L10n.pick("Local settings seem corrupted and have been reset.",
                            "本地设置似乎损坏，已重置",
                            "本地設置似已損，已復")
        }
    }
}
