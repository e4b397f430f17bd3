import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One feature of the welcome screen: its icon, then the title over the subtitle.
RowLayout {
    id: row
    property string icon
    property string title
    property string subtitle
    spacing: AppTheme.spaceL

    IconGlyph {
        Layout.alignment: Qt.AlignTop
        size: AppTheme.iconL
        text: row.icon
        color: AppTheme.colors.primary
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: AppTheme.spaceXs
        Label {
            objectName: "welcomeFeatureTitle"
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font.weight: Font.Bold
            font.pixelSize: AppTheme.typeBodyLarge
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurface
        }
        Label {
            objectName: "welcomeFeatureSubtitle"
            Layout.fillWidth: true
            text: row.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
