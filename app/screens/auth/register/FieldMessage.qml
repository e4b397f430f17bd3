import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// The check's message under a form field.
Label {
    Layout.fillWidth: true
    visible: text !== ""
    wrapMode: Text.Wrap
    font.pixelSize: AppTheme.typeSmall
    color: AppTheme.colors.error
}
