import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// The settings row that opens the RSA key management page.
ItemDelegate {
    id: row
    objectName: "rsaKeysRow_" + key
    required property string key
    property string rowIcon
    property string title
    property string description
    readonly property alias page: keysPage
    padding: 0

    onClicked: keysPage.open()

    contentItem: SettingRow {
        icon: row.rowIcon
        title: row.title
        description: row.description
        IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconS; color: AppTheme.colors.onSurfaceVariant }
    }

    RsaKeyManagementPage { id: keysPage }
}
