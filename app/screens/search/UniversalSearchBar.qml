import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// The one search field of the universal search: every change goes out at once (the screen
// debounces), Enter and the clear button search at once.
Item {
    id: bar
    objectName: "universalSearchBar"
    property string hint
    property string clearLabel
    readonly property alias text: field.text
    signal edited(string text)
    signal submitted(string text)
    signal cleared()

    implicitHeight: field.implicitHeight + AppTheme.spaceM + AppTheme.spaceXs

    function focusField() { field.forceActiveFocus() }

    TextField {
        id: field
        objectName: "universalSearchField"
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceM
        anchors.rightMargin: AppTheme.spaceM
        anchors.topMargin: AppTheme.spaceM
        anchors.bottomMargin: AppTheme.spaceXs
        // Room for the glyph in front and the clear button at the end.
        leftPadding: AppTheme.spaceM + AppTheme.iconXs + AppTheme.spaceS
        rightPadding: clearButton.visible ? clearButton.width + AppTheme.spaceXs : AppTheme.spaceM
        topPadding: AppTheme.spaceM
        bottomPadding: AppTheme.spaceM
        Accessible.name: placeholderText
        placeholderText: bar.hint
        EnterKey.type: Qt.EnterKeySearch
        inputMethodHints: Qt.ImhNoPredictiveText
        background: Rectangle {
            radius: AppTheme.radiusM
            color: AppTheme.colors.surfaceContainerHighest
            border.width: field.activeFocus ? 1 : 0
            border.color: AppTheme.colors.primary
        }
        onTextChanged: bar.edited(text)
        onAccepted: bar.submitted(text)

        IconGlyph {
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spaceM
            anchors.verticalCenter: parent.verticalCenter
            text: MaterialIcons.search
            size: AppTheme.iconXs
            color: AppTheme.colors.onSurfaceVariant
        }
        ToolButton {
            id: clearButton
            objectName: "universalSearchClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text !== ""
            contentItem: IconGlyph { text: MaterialIcons.windowClose; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: bar.clearLabel
            onClicked: {
                field.clear()
                bar.cleared()
            }
        }
    }
}
