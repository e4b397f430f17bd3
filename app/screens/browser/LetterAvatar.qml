import QtQuick
import QtQuick.Controls
import Pellmar.screens.browser

// A round badge with a site's letter, in a colour fixed by its host.
Rectangle {
    id: avatar
    property string title
    property string address
    readonly property var badge: BrowserViewHost.badgeFor(title, address)
    width: 32; height: 32; radius: 16
    color: Qt.rgba(badge.color.r, badge.color.g, badge.color.b, 0.18)
    Label {
        anchors.centerIn: parent
        text: avatar.badge.letter
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 14
        color: avatar.badge.color
    }
}
