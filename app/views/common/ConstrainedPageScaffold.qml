import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A page (its title in the bar) whose body is at most `maxContentWidth` wide, centred: a title bar with the page's
// actions, the body below, and an optional floating button at the bottom end.
Page {
    id: scaffold
    property real maxContentWidth: 720
    // Items placed at the end of the title bar.
    property list<Item> actions
    // The floating button; none when null.
    property Item floatingButton
    default property alias body: bodyHolder.data

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            id: actionRow
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spaceL
            Label {
                objectName: "scaffoldTitle"
                Layout.fillWidth: true
                text: scaffold.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }
    Component.onCompleted: {
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = actionRow
    }
    onFloatingButtonChanged: if (floatingButton) floatingButton.parent = fabHolder

    // The page's own pieces sit in its content item, so the default property takes only the body.
    contentItem: Item {
        Item {
            id: bodyHolder
            objectName: "scaffoldBody"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, scaffold.maxContentWidth)
        }
        Item {
            id: fabHolder
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppTheme.spaceL
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
