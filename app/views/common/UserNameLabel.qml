import QtQuick
import QtQuick.Layouts
import Pellmar.shell.theme

// The account header's user name: bold, as wide as it needs up to the room it is given, then cut.
RowLayout {
    id: label
    objectName: "userNameLabel"
    property var profile
    spacing: 0
    Text {
        objectName: "userNameText"
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: label.profile && label.profile.username ? String(label.profile.username) : ""
        textFormat: Text.PlainText
        font.pixelSize: 16
        font.weight: Font.Bold
        font.family: AppTheme.fontFamily
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.colors.onSurface
    }
}
