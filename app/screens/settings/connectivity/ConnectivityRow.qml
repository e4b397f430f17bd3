import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// A settings row that opens the connectivity self-check: the self-check's own entry, or the
// connection status row with its line (banner phase · override mode · first override IP).
ItemDelegate {
    id: row
    objectName: "connectivityRow_" + key
    required property string key
    property string rowIcon
    property string title
    property string description
    property bool withStatus: false
    readonly property alias page: checkPage
    padding: 0

    ConnectionStatusState { id: status }

    onClicked: checkPage.open()

    contentItem: SettingRow {
        icon: row.rowIcon
        title: row.title
        description: row.withStatus ? status.line : row.description
        IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconS; color: AppTheme.colors.onSurfaceVariant }
    }

    ConnectivityCheckPage { id: checkPage }
}
