import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar

// The server the user is about to sign in to, with a live reachability mark; a tap opens the picker.
Item {
    id: screen
    objectName: "serverListScreen"
    // The list or the selected server changed.
    signal serverChanged()
    readonly property ServerListState listState: servers

    implicitHeight: servers.loading ? 40 : card.implicitHeight

    ServerListState {
        id: servers
        onServerChanged: screen.serverChanged()
    }
    Component.onCompleted: servers.start()

    ItemDelegate {
        id: card
        objectName: "serverCard"
        visible: !servers.loading
        width: parent.width
        onClicked: picker.open()
        background: Rectangle {
            radius: 12
            color: AppTheme.colors.surfaceContainerHigh
            border.color: AppTheme.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 12
            IconGlyph { text: "\ue875"; size: 22; color: AppTheme.colors.primary } // dns
            Label {
                objectName: "selectedServerName"
                Layout.fillWidth: true
                text: servers.selectedName
                elide: Text.ElideRight
                font.weight: Font.Medium
            }
            BusyIndicator {
                objectName: "probeLoading"
                visible: servers.probeStatus === ServerListState.Loading
                running: visible
                implicitWidth: 18
                implicitHeight: 18
                padding: 0
            }
            IconGlyph {
                objectName: "probeConnected"
                visible: servers.probeStatus === ServerListState.Connected
                text: MaterialIcons.checkCircle
                size: 18
                color: AppTheme.colors.primary
            }
            IconGlyph {
                objectName: "probeFailed"
                visible: servers.probeStatus === ServerListState.Failed
                text: MaterialIcons.error
                size: 18
                color: AppTheme.colors.error
            }
            IconGlyph { text: "\ue5cf"; size: 22; color: AppTheme.colors.onSurfaceVariant } // expand_more
        }
    }

    ServerPickerSheet {
        id: picker
        parent: Overlay.overlay
        listState: servers
    }
}
