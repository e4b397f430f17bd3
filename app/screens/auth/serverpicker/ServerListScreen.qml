import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.auth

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
        // Its words are drawn inside the content; a screen reader gets the server's name here.
        Accessible.name: servers.selectedName
        onClicked: picker.open()
        background: Rectangle {
            radius: AppTheme.radiusM
            color: AppTheme.colors.surfaceContainerHigh
            border.color: AppTheme.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: AppTheme.spaceM
            IconGlyph { text: MaterialIcons.dns; size: AppTheme.iconS; color: AppTheme.colors.primary }
            Label {
                objectName: "selectedServerName"
                Layout.fillWidth: true
                text: servers.selectedName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: Font.Medium
            }
            // Each mark says what it means: to the pointer, to screen readers, and in words when it fails.
            BusyIndicator {
                objectName: "probeLoading"
                visible: servers.probeStatus === ServerListState.Loading
                running: visible
                implicitWidth: 18
                implicitHeight: 18
                padding: 0
                Accessible.name: servers.texts.probeLoading
                ToolTip.visible: loadingHover.hovered
                ToolTip.text: servers.texts.probeLoading
                HoverHandler { id: loadingHover }
            }
            IconGlyph {
                objectName: "probeConnected"
                visible: servers.probeStatus === ServerListState.Connected
                text: MaterialIcons.checkCircle
                size: AppTheme.iconXxs
                color: AppTheme.colors.primary
                Accessible.name: servers.texts.probeConnected
                ToolTip.visible: connectedHover.hovered
                ToolTip.text: servers.texts.probeConnected
                HoverHandler { id: connectedHover }
            }
            RowLayout {
                objectName: "probeFailed"
                visible: servers.probeStatus === ServerListState.Failed
                spacing: AppTheme.spaceXs
                readonly property string hint: servers.texts.probeFailedHint
                Accessible.name: hint
                ToolTip.visible: failedHover.hovered
                ToolTip.text: hint
                HoverHandler { id: failedHover }
                IconGlyph {
                    text: MaterialIcons.error
                    size: AppTheme.iconXxs
                    color: AppTheme.colors.error
                }
                Label {
                    objectName: "probeFailedText"
                    text: servers.texts.probeFailed
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.error
                }
            }
            IconGlyph { text: MaterialIcons.expandMore; size: AppTheme.iconS; color: AppTheme.colors.onSurfaceVariant }
        }
    }

    ServerPickerSheet {
        id: picker
        parent: Overlay.overlay
        listState: servers
    }
}
