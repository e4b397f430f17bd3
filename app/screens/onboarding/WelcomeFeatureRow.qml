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
    spacing: 16

    IconGlyph {
        Layout.alignment: Qt.AlignTop
        size: 32
        text: row.icon
        color: AppTheme.colors.primary
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Label {
            objectName: "welcomeFeatureTitle"
            Layout.fillWidth: true
            text: row.title
            font.weight: Font.Bold
            font.pixelSize: 16
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurface
        }
        Label {
            objectName: "welcomeFeatureSubtitle"
            Layout.fillWidth: true
            text: row.subtitle
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
