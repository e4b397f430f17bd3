import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One permission on the onboarding page: icon, title, purpose, status and its switch.
OnboardingCard {
    id: tile
    property string icon
    property string title
    property string description
    property string statusText
    property bool granted: false
    property bool selected: false
    property bool switchEnabled: true
    signal toggled(bool on)
    padding: AppTheme.spaceL

    RowLayout {
        width: parent.width
        spacing: AppTheme.spaceL
        IconGlyph {
            Layout.alignment: Qt.AlignTop
            text: tile.icon
            color: AppTheme.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeBodyLarge
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: tile.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "permissionStatus"
                Layout.fillWidth: true
                text: tile.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: tile.granted ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
        }
        Switch {
            objectName: "permissionSwitch"
            Layout.alignment: Qt.AlignVCenter
            checked: tile.granted || tile.selected
            enabled: tile.switchEnabled
            onToggled: {
                tile.toggled(checked)
                // The state decides: the switch shows what it kept.
                checked = Qt.binding(() => tile.granted || tile.selected)
            }
        }
    }
}
