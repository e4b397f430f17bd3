import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The bar of a developer page: back and the title.
ToolBar {
    id: bar
    property string title
    property string backLabel
    signal back()
    height: AppTheme.appBarHeight
    background: Rectangle { color: AppTheme.colors.surface }
    RowLayout {
        anchors.fill: parent
        spacing: AppTheme.spaceS
        ToolButton {
            objectName: "debugBack"
            font.family: MaterialIcons.family
            font.pixelSize: AppTheme.iconM
            text: MaterialIcons.arrowBack
            ToolTip.visible: hovered
            ToolTip.text: bar.backLabel
            Accessible.name: bar.backLabel
            onClicked: bar.back()
        }
        Label {
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: AppTheme.typeTitle
            font.weight: Font.DemiBold
            color: AppTheme.colors.onSurface
        }
    }
}
