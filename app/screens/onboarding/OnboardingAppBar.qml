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
        anchors.rightMargin: AppTheme.spaceS
        spacing: AppTheme.spaceXs
        ToolButton {
            objectName: "appBarBack"
            visible: bar.showBack
            contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.current.appBarForeground }
            onClicked: bar.backClicked()
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeTitleSmall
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
