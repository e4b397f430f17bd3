import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A settings row that opens another page: the icon, the title and an optional subtitle, and a
// chevron in the reading direction. Disabled, it is drawn faded and a tap does nothing.
ItemDelegate {
    id: tile
    objectName: "settingsNavigationTile"
    property string glyph
    property string title
    property string subtitle
    signal tapped()

    Accessible.name: title
    // The disabled look: the icon and chevron in the secondary colour, the title in the normal one.
    readonly property real fade: enabled ? 1 : 0.38
    onClicked: tapped()

    contentItem: RowLayout {
        spacing: AppTheme.spaceL
        IconGlyph {
            objectName: "settingsNavigationIcon"
            text: tile.glyph
            color: Qt.alpha(AppTheme.colors.onSurfaceVariant, tile.fade)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "settingsNavigationTitle"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.alpha(AppTheme.colors.onSurface, tile.fade)
            }
            Label {
                objectName: "settingsNavigationSubtitle"
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.typeCaption
                color: Qt.alpha(AppTheme.colors.onSurfaceVariant, tile.fade)
            }
        }
        IconGlyph {
            objectName: "settingsNavigationChevron"
            text: tile.mirrored ? MaterialIcons.chevronLeft : MaterialIcons.chevronRight
            size: AppTheme.iconXs
            color: Qt.alpha(AppTheme.colors.onSurfaceVariant, tile.fade)
        }
    }
}
