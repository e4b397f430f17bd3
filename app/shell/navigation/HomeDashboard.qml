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
                leftPadding: AppTheme.spaceXl
                rightPadding: AppTheme.spaceXl
                topPadding: AppTheme.spaceM
                bottomPadding: AppTheme.spaceM
                onClicked: card.dashboard.openTile(tile.model.route)
                contentItem: RowLayout {
                    spacing: AppTheme.spaceM
                    Label { text: tile.model.icon; textFormat: Text.PlainText; font.family: MaterialIcons.family; font.pixelSize: AppTheme.iconS; color: AppTheme.colors.outline }
                    Label { text: tile.model.label; textFormat: Text.PlainText; Layout.fillWidth: true }
                    Label {
                        objectName: "dashboardCount"
                        text: tile.model.countText
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: AppTheme.colors.primary
                    }
                    Label { text: MaterialIcons.chevronRight; textFormat: Text.PlainText; font.family: MaterialIcons.family; font.pixelSize: AppTheme.iconXxs; LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft } // qmllint disable type
                }
            }
        }

        ItemDelegate {
            objectName: "dashboardEmpty"
            visible: card.dashboard.tiles.count === 0
            // What a tap does, in the words drawn inside.
            Accessible.name: card.dashboard.viewAllText
            Layout.fillWidth: true
            topPadding: AppTheme.spaceS
            bottomPadding: AppTheme.spaceS
            onClicked: card.dashboard.openAllNotifications()
            contentItem: ColumnLayout {
                spacing: AppTheme.spaceXs
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 88
                    ColumnLayout {
                        anchors.centerIn: parent
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: MaterialIcons.inbox
                            textFormat: Text.PlainText
                            font.family: MaterialIcons.family
                            font.pixelSize: AppTheme.iconL
                            color: AppTheme.colors.outline
                        }
                        Label { objectName: "dashboardEmptyTitle"; Layout.alignment: Qt.AlignHCenter; text: card.dashboard.emptyTitle; textFormat: Text.PlainText }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Label { text: card.dashboard.viewAllText; textFormat: Text.PlainText; color: AppTheme.colors.primary }
                    Label { text: MaterialIcons.chevronRight; textFormat: Text.PlainText; font.family: MaterialIcons.family; font.pixelSize: AppTheme.iconXxs; color: AppTheme.colors.primary }
                }
            }
        }
    }
}
