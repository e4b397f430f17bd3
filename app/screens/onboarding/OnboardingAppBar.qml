import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The app bar of the first screens: an optional back arrow, the title and one text action.
ToolBar {
    id: bar
    property string title
    property bool showBack: false
    property string actionText
    property bool actionEnabled: true
    signal backClicked()
    signal actionClicked()

    background: Rectangle { color: AppTheme.current.appBarBackground }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4
        ToolButton {
            objectName: "appBarBack"
            visible: bar.showBack
            contentItem: IconGlyph { text: "\ue5c4"; color: AppTheme.current.appBarForeground } // arrow_back
            onClicked: bar.backClicked()
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            font.pixelSize: 20
            elide: Text.ElideRight
            color: AppTheme.current.appBarForeground
        }
        AppButton {
            objectName: "appBarAction"
            visible: bar.actionText !== ""
            text: bar.actionText
            enabled: bar.actionEnabled
            onClicked: bar.actionClicked()
        }
    }
}
