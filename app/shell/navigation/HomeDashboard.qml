import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell

// What needs the user's attention, each tile leading to its place.
Pane {
    id: card
    objectName: "homeDashboard"
    required property AppRouter router
    padding: 0
    Material.elevation: 2

    // The state behind the card; a test may hand in its own.
    property HomeDashboardState dashboard: HomeDashboardState { }
    Binding { target: card.dashboard; property: "router"; value: card.router }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: card.dashboard.tiles
            delegate: ItemDelegate {
                id: tile
                required property var model // icon, label, count, countText, route
                objectName: "dashboardTile_" + model.route
                Layout.fillWidth: true
                leftPadding: 20
                rightPadding: 20
                topPadding: 12
                bottomPadding: 12
                onClicked: card.dashboard.openTile(tile.model.route)
                contentItem: RowLayout {
                    spacing: 12
                    Label { text: tile.model.icon; font.family: MaterialIcons.family; font.pixelSize: 22; color: AppTheme.colors.outline }
                    Label { text: tile.model.label; Layout.fillWidth: true }
                    Label {
                        objectName: "dashboardCount"
                        text: tile.model.countText
                        font.weight: Font.DemiBold
                        color: AppTheme.colors.primary
                    }
                    Label { text: "\ue5cc"; font.family: MaterialIcons.family; font.pixelSize: 18; LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft }
                }
            }
        }

        ItemDelegate {
            objectName: "dashboardEmpty"
            visible: card.dashboard.tiles.count === 0
            Layout.fillWidth: true
            topPadding: 8
            bottomPadding: 8
            onClicked: card.dashboard.openAllNotifications()
            contentItem: ColumnLayout {
                spacing: 4
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 88
                    ColumnLayout {
                        anchors.centerIn: parent
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "\ue156"
                            font.family: MaterialIcons.family
                            font.pixelSize: 32
                            color: AppTheme.colors.outline
                        }
                        Label { objectName: "dashboardEmptyTitle"; Layout.alignment: Qt.AlignHCenter; text: card.dashboard.emptyTitle }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Label { text: card.dashboard.viewAllText; color: AppTheme.colors.primary }
                    Label { text: "\ue5cc"; font.family: MaterialIcons.family; font.pixelSize: 18; color: AppTheme.colors.primary }
                }
            }
        }
    }
}
