import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The search field of the admin lists: a search icon, the hint, and while it holds text a clear
// button that empties it and reports "" once.
TextField {
    id: field
    objectName: "adminSearchField"
    property string hint
    property string clearTip: "Cancel"
    signal changed(string text)
    signal submitted(string text)

    Accessible.name: placeholderText
    placeholderText: hint
    selectByMouse: true
    leftPadding: AppTheme.spaceS + AppTheme.iconXs + AppTheme.spaceS
    rightPadding: clearButton.visible ? clearButton.width + AppTheme.spaceXs : AppTheme.spaceS
    inputMethodHints: Qt.ImhNoPredictiveText
    onTextEdited: changed(text)
    onAccepted: submitted(text)

    IconGlyph {
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.spaceS
        anchors.verticalCenter: parent.verticalCenter
        text: MaterialIcons.search
        size: AppTheme.iconXs
        color: AppTheme.colors.onSurfaceVariant
    }
    ToolButton {
        id: clearButton
        objectName: "adminSearchClear"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text !== ""
        contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        ToolTip.text: field.clearTip
        onClicked: {
            field.clear()
            field.changed("")
        }
    }
}
