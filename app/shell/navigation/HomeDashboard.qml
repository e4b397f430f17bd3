import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar

// What needs the user's attention, each tile leading to its place.
Pane {
    id: card
    objectName: "homeDashboard"
    required property AppRouter router
    property string language: "zh"
    padding: 0
    Material.elevation: 2

    HomeDashboardState {
        id: dashboard
        router: card.router
        language: card.language
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: dashboard.tiles
            delegate: ItemDelegate {
                required property var modelData
                objectName: "dashboardTile_" + modelData.route
                Layout.fillWidth: true
                leftPadding: 20
                rightPadding: 20
                topPadding: 12
                bottomPadding: 12
                onClicked: dashboard.openTile(modelData.route)
                contentItem: RowLayout {
                    spacing: 12
                    Label { text: modelData.icon; font.family: MaterialIcons.family; font.pixelSize: 22; color: AppTheme.colors.outline }
                    Label { text: modelData.label; Layout.fillWidth: true }
                    Label {
                        objectName: "dashboardCount"
                        text: modelData.countText
                        font.weight: Font.DemiBold
                        color: AppTheme.colors.primary
                    }
                    Label { text: "\ue5cc"; font.family: MaterialIcons.family; font.pixelSize: 18; LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft }
                }
            }
        }

        ItemDelegate {
            objectName: "dashboardEmpty"
            visible: dashboard.tiles.length === 0
            Layout.fillWidth: true
            topPadding: 8
            bottomPadding: 8
            onClicked: dashboard.openAllNotifications()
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
                        Label { objectName: "dashboardEmptyTitle"; Layout.alignment: Qt.AlignHCenter; text: dashboard.emptyTitle }
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Label { text: dashboard.viewAllText; color: AppTheme.colors.primary }
                    Label { text: "\ue5cc"; font.family: MaterialIcons.family; font.pixelSize: 18; color: AppTheme.colors.primary }
                }
            }
        }
    }
}
