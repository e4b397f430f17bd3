import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The socket's connection state while it is not signed in; it reads the socket by itself.
Rectangle {
    id: banner
    objectName: "reconnectBanner"
    visible: socket.shown
    implicitHeight: visible ? row.implicitHeight + 2 * AppTheme.spaceXs : 0
    color: AppTheme.colors.secondaryContainer
    ReconnectBannerState { id: socket }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceM
        anchors.rightMargin: AppTheme.spaceM
        spacing: AppTheme.spaceS
        BusyIndicator { implicitWidth: 16; implicitHeight: 16; running: banner.visible && AppTheme.animationsEnabled }
        Label {
            objectName: "reconnectText"
            Layout.fillWidth: true
            text: socket.text
            elide: Text.ElideRight
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSecondaryContainer
        }
    }
}
