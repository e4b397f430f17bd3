import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The built-in browser's rows of the security settings: the search engine and the user agent,
// each opening its dialog, and the way into the browser itself.
Item {
    id: tile
    required property int index
    required property string key
    required property string tile
    required property string title
    required property string description
    required property var model
    property var router: null
    readonly property string icon: tile.model.icon

    objectName: "settingTile_" + key
    implicitHeight: card.implicitHeight

    BrowserSettingsActions { id: actions }

    Rectangle {
        id: card
        x: AppTheme.spaceL
        width: parent.width - 2 * AppTheme.spaceL
        implicitHeight: row.implicitHeight + 2 * AppTheme.spaceM
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor

        ItemDelegate {
            id: row
            objectName: "browserSettingRow_" + tile.key
            x: AppTheme.spaceL
            y: AppTheme.spaceM
            width: card.width - 2 * AppTheme.spaceL
            padding: 0
            background: null
            onClicked: {
                if (tile.tile === "searchEngine")
                    engineDialog.openWith(actions.engineId)
                else if (tile.tile === "userAgent")
                    agentDialog.openWith(actions.userAgent)
                else if (tile.router)
                    tile.router.push("/browser")
            }
            contentItem: ColumnLayout {
                spacing: AppTheme.spaceXxs
                SettingRow {
                    Layout.fillWidth: true
                    icon: tile.icon
                    title: tile.title
                    description: tile.tile === "searchEngine" ? actions.engineName : tile.description
                    IconGlyph {
                        text: MaterialIcons.chevronRight
                        size: AppTheme.iconS
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                // The stored user agent, or what the browser uses without one.
                Label {
                    objectName: "browserUserAgentValue"
                    visible: tile.tile === "userAgent"
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.iconS + AppTheme.spaceM
                    text: actions.userAgentText
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 11
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
    }

    SearchEngineDialog {
        id: engineDialog
        actions: actions
        onAccepted: actions.chooseSearchEngine(selectedId)
    }
    UserAgentDialog {
        id: agentDialog
        actions: actions
        onSubmitted: (typed) => actions.setBrowserUserAgent(typed)
    }
}
