import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A card of the About page: the bold title, a divider and the rows one under the other.
Rectangle {
    id: section
    property string title
    default property alias rows: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * AppTheme.spaceL
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor
    ColumnLayout {
        id: column
        x: AppTheme.spaceL
        y: AppTheme.spaceL
        width: section.width - 2 * AppTheme.spaceL
        spacing: AppTheme.spaceS
        Label { text: section.title; textFormat: Text.PlainText; font.weight: Font.Bold; font.pixelSize: AppTheme.typeBodyLarge; color: AppTheme.colors.onSurface }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    }
}
