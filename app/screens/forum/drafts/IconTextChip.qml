import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A small icon and label side by side, on a tinted pill.
Rectangle {
    id: chip
    property string icon
    property string text
    implicitWidth: row.implicitWidth + AppTheme.spaceS * 2
    implicitHeight: row.implicitHeight + AppTheme.spaceXs * 2
    radius: AppTheme.radiusFull
    color: AppTheme.colors.surfaceVariant
    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.spaceXs
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.icon
            size: 14
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
