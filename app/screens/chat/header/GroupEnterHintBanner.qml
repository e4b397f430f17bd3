import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The group's notice for those who enter, until it is closed.
Rectangle {
    id: banner
    objectName: "enterHintBanner"
    property string text
    property string icon: MaterialIcons.info
    property string closeLabel
    signal dismissed()
    implicitHeight: row.implicitHeight + 2 * AppTheme.spaceXs
    color: AppTheme.colors.secondaryContainer
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceM
        spacing: AppTheme.spaceS
        IconGlyph { text: banner.icon; size: AppTheme.iconXxs; color: AppTheme.colors.onSecondaryContainer }
        Label {
            objectName: "enterHintText"
            Layout.fillWidth: true
            text: banner.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSecondaryContainer
        }
        ToolButton {
            objectName: "enterHintClose"
            contentItem: IconGlyph { text: MaterialIcons.windowClose; size: AppTheme.iconXxs; color: AppTheme.colors.onSecondaryContainer }
            ToolTip.visible: hovered
            ToolTip.text: banner.closeLabel
            Accessible.name: banner.closeLabel
            onClicked: banner.dismissed()
        }
    }
}
