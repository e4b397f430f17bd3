import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The socket's reconnection while it is down; it reads the socket by itself.
Rectangle {
    id: banner
    objectName: "reconnectBanner"
    // The place that hides it for a while (a selection) says so here, never through `visible`:
    // the height follows the socket alone, so nothing loops and no strip stays.
    property bool suppressed: false
    readonly property bool shown: socket.shown && !suppressed
    visible: shown
    implicitHeight: shown ? row.implicitHeight + 2 * AppTheme.spaceXs : 0
    color: AppTheme.colors.errorContainer
    ReconnectBannerState { id: socket }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceM
        anchors.rightMargin: AppTheme.spaceM
        spacing: AppTheme.spaceS
        BusyIndicator {
            objectName: "reconnectSpinner"
            implicitWidth: 12
            implicitHeight: 12
            padding: 0
            running: banner.shown && !Motion.animationsDisabled
            Material.accent: AppTheme.colors.onErrorContainer
        }
        Label {
            objectName: "reconnectText"
            Layout.fillWidth: true
            text: socket.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onErrorContainer
        }
    }
}
