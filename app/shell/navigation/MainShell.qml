import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar

// The frame around the five main areas: a rail on wide windows, a bottom bar on narrow ones.
Item {
    id: shell
    objectName: "mainShell"
    required property ShellState shellState
    default property alias content: contentArea.data
    readonly property bool wide: shellState.isWide(width)

    Row {
        anchors.fill: parent
        visible: shell.wide

        Column {
            id: rail
            objectName: "navigationRail"
            width: 88
            height: parent.height
            topPadding: 12
            spacing: 4
            Repeater {
                model: shell.wide ? shell.shellState.destinations : []
                delegate: ShellDestinationButton {
                    objectName: "railItem_" + modelData.path.substring(1)
                    width: rail.width
                    selected: index === shell.shellState.selectedIndex
                    onClicked: shell.shellState.select(index)
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: shell.wide ? 88 : 0
        spacing: 0

        Pane {
            objectName: "banBanner"
            visible: shell.shellState.banBannerVisible
            Layout.fillWidth: true
            padding: 8
            leftPadding: 16
            rightPadding: 16
            Material.background: Material.color(Material.Red, Material.Shade100)
            RowLayout {
                anchors.fill: parent
                Label { text: "\ue0e1"; font.family: "Material Icons"; font.pixelSize: 20 }
                Label { text: shell.shellState.banText; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Button { objectName: "banLogout"; text: shell.shellState.logoutText; flat: true; onClicked: shell.shellState.logout() }
            }
        }

        Item {
            id: contentArea
            objectName: "shellContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }

        Row {
            id: bottomBar
            objectName: "bottomBar"
            visible: !shell.wide && !shell.shellState.detailLocation
            Layout.fillWidth: true
            height: visible ? 64 : 0
            Repeater {
                model: shell.wide ? [] : shell.shellState.destinations
                delegate: ShellDestinationButton {
                    objectName: "barItem_" + modelData.path.substring(1)
                    width: bottomBar.width / Math.max(1, shell.shellState.destinations.length)
                    selected: index === shell.shellState.selectedIndex
                    onClicked: shell.shellState.select(index)
                }
            }
        }
    }
}
