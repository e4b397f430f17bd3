import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views.markdown

// A label over a key fingerprint in a monospace box.
ColumnLayout {
    id: row
    property string label
    property string fingerprint
    spacing: 4

    Label {
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.typeSmall
        color: AppTheme.colors.onSurfaceVariant
    }
    MonospaceTextBlock {
        objectName: "keyFingerprint"
        Layout.fillWidth: true
        text: row.fingerprint
    }
}
