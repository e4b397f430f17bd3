import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A label over a key fingerprint in a monospace box.
ColumnLayout {
    id: row
    property string label
    property string fingerprint
    spacing: AppTheme.spaceXs

    Label {
        text: row.label
        font.weight: Font.DemiBold
        color: AppTheme.colors.onSurfaceVariant
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: value.implicitHeight + 16
        radius: AppTheme.radiusS
        color: AppTheme.colors.surfaceContainerHighest
        Label {
            id: value
            objectName: "keyFingerprint"
            anchors.fill: parent
            anchors.margins: AppTheme.spaceS
            text: row.fingerprint
            font.family: "monospace"
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurface
        }
    }
}
