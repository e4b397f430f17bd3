import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The frame around the five main areas: a rail on wide windows, a bottom bar on narrow ones.
// Destinations, banner and layout follow the shell state, which follows the session, the
// server's switches and the layout settings.
Item {
    id: shell
    objectName: "mainShell"
    required property ShellState shellState
    default property alias content: contentArea.data
    readonly property bool wide: shellState.wide
    readonly property bool backgroundImage: AppTheme.current.hasBackgroundImage
    readonly property color containerColor: AppTheme.colors.surfaceContainer

    // Without a background image the shell is painted in the container colour; with one it stays
    // transparent and only the rail is backed, at 70 %.
    Rectangle {
        objectName: "shellBackground"
        anchors.fill: parent
        visible: !shell.backgroundImage
        color: shell.containerColor
    }

    Rectangle {
        objectName: "railBackground"
        visible: shell.wide && shell.backgroundImage
        width: rail.width
        height: parent.height
        color: Qt.rgba(shell.containerColor.r, shell.containerColor.g, shell.containerColor.b, 0.7)
    }

    Column {
        id: rail
        objectName: "navigationRail"
        visible: shell.wide
        width: 88
        height: parent.height
        topPadding: AppTheme.spaceM
        spacing: AppTheme.spaceXs
        Repeater {
            model: shell.wide ? shell.shellState.destinations : null
            delegate: ShellDestinationButton {
                objectName: "railItem_" + model.path.substring(1)
                width: rail.width
                selected: index === shell.shellState.selectedIndex
                onClicked: shell.shellState.select(index)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: shell.wide ? rail.width : 0
        spacing: 0

        Rectangle {
            objectName: "banBanner"
            visible: shell.shellState.banBannerVisible
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 16
            color: AppTheme.colors.errorContainer
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: AppTheme.spaceL
                anchors.rightMargin: AppTheme.spaceL
                anchors.topMargin: AppTheme.spaceS
                anchors.bottomMargin: AppTheme.spaceS
                spacing: AppTheme.spaceM
                IconGlyph { text: MaterialIcons.block; size: AppTheme.iconXs; color: AppTheme.colors.onErrorContainer }
                Label {
                    objectName: "banText"
                    text: shell.shellState.banText
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: AppTheme.colors.onErrorContainer
                }
                AppButton {
                    objectName: "banLogout"
                    text: shell.shellState.logoutText
                    kind: "text"
                    onClicked: shell.shellState.logout()
                }
            }
        }

        // The content stays this one item whichever layout shows it, so it keeps its state.
        Item {
            id: contentArea
            objectName: "shellContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // The rounded top-left corner beside the rail. Qt 6.4 clips only to rectangles, so the
            // corner outside the radius is painted over in the shell's colour; over a background
            // image there is no such colour and the corner stays square.
            Shape {
                objectName: "shellContentCorner"
                z: 100000
                width: 16
                height: 16
                visible: shell.wide && !shell.backgroundImage
                ShapePath {
                    strokeWidth: -1
                    fillColor: shell.containerColor
                    startX: 0
                    startY: 0
                    PathLine { x: 16; y: 0 }
                    PathArc { x: 0; y: 16; radiusX: 16; radiusY: 16; direction: PathArc.Counterclockwise }
                    PathLine { x: 0; y: 0 }
                }
            }
        }

        Item {
            id: bottomBar
            objectName: "bottomBar"
            visible: !shell.wide && !shell.shellState.detailLocation
            Layout.fillWidth: true
            implicitHeight: visible ? barRow.implicitHeight : 0
            clip: true
            // Rounded top corners only: the rounded box reaches below the bar's bottom edge.
            Rectangle {
                width: parent.width
                height: parent.height + 16
                radius: AppTheme.radiusL
                readonly property color surface: AppTheme.colors.surface
                color: Qt.rgba(surface.r, surface.g, surface.b, 0.8)
            }
            Row {
                id: barRow
                width: parent.width
                Repeater {
                    model: shell.wide ? null : shell.shellState.destinations
                    delegate: ShellDestinationButton {
                        objectName: "barItem_" + model.path.substring(1)
                        width: barRow.width / Math.max(1, shell.shellState.destinations.count)
                        selected: index === shell.shellState.selectedIndex
                        onClicked: shell.shellState.select(index)
                    }
                }
            }
        }
    }

    // Ctrl+K / Cmd+K: the command palette, while the setting allows it.
    CommandPaletteState {
        id: paletteState
        objectName: "commandPaletteState"
        router: shell.shellState.router
    }
    // Only while the shell is on screen: it is kept, hidden, under the plain pages and the lock
    // screen, and a shortcut of a hidden item still fires. The lock counts from its first moment,
    // before the pages have faded out.
    Shortcut {
        enabled: paletteState.enabled && shell.visible && !AppLockService.locked
        sequences: ["Ctrl+K", "Meta+K"]
        context: Qt.WindowShortcut
        autoRepeat: true
        onActivated: if (!paletteState.isOpen && paletteState.open()) paletteView.open()
    }
    CommandPalette {
        id: paletteView
        paletteState: paletteState
    }
}
