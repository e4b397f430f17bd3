import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// The "Esc" key cap at the end of the command palette's search row; it does nothing itself.
Rectangle {
    objectName: "escKeyHint"
    implicitWidth: label.implicitWidth + 2 * AppTheme.spaceS
    implicitHeight: label.implicitHeight + 2 * AppTheme.spaceXs
    radius: 6
    color: "transparent"
    border.width: 1
    border.color: AppTheme.colors.outlineVariant
    Label {
        id: label
        objectName: "escKeyHintLabel"
        anchors.centerIn: parent
        text: "Esc"
        font.pixelSize: 11
        color: AppTheme.colors.onSurfaceVariant
    }
}
