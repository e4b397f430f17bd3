import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// The overflow menu of a forum page: what the user's forum role allows, built when it opens.
ToolButton {
    id: button
    objectName: "forumMenuButton"
    property string forumId
    property int role: 0
    property bool joined: false
    signal changed()
    signal editRequested()
    signal pinRequested()
    signal closeRequested()

    readonly property ForumMenuState menuState: ForumMenuState {
        forumId: button.forumId
        role: button.role
        joined: button.joined
        onChanged: button.changed()
        onEditRequested: button.editRequested()
        onPinRequested: button.pinRequested()
        onCloseRequested: button.closeRequested()
    }

    padding: AppTheme.spaceS
    contentItem: IconGlyph { text: MaterialIcons.moreVert }
    onClicked: menu.popup()

    Menu {
        id: menu
        objectName: "forumMenu"
        Repeater {
            model: menu.visible ? button.menuState.items : []
            MenuItem {
                id: item
                required property var modelData
                objectName: "forumMenu_" + modelData.action
                readonly property color tint: modelData.tone === "error" ? AppTheme.colors.error
                    : modelData.tone === "primary" ? AppTheme.colors.primary : AppTheme.colors.onSurface
                contentItem: RowLayout {
                    spacing: AppTheme.spaceM
                    IconGlyph { text: item.modelData.icon; color: item.tint }
                    Label {
                        text: item.modelData.text
                        textFormat: Text.PlainText
                        color: item.modelData.tone === "error" ? AppTheme.colors.error : AppTheme.colors.onSurface
                    }
                }
                onTriggered: button.menuState.activate(modelData.action)
            }
        }
    }
}
