import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.screens.settings

// The card listing the four device permissions with their state; a tap requests one, opens the
// battery prompt or the system settings.
Pane {
    id: card
    objectName: "permissionStatusPage"
    property var router: null
    readonly property alias permissionState: permissions
    padding: 16
    background: Rectangle { radius: 12; color: AppTheme.colors.surfaceContainer }

    PermissionStatusState {
        id: permissions
        onBatteryPromptRequested: {
            if (!card.router)
                return
            card.router.push("/permissions/battery")
            batteryWatch.waiting = true
        }
    }
    // The prompt has no result: closed is when it no longer stands on top.
    Connections {
        id: batteryWatch
        property bool waiting: false
        target: card.router
        enabled: waiting
        function onLocationChanged() {
            if (card.router.screen !== "BatteryOptimizationPrompt") {
                batteryWatch.waiting = false
                permissions.batteryPromptClosed()
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Label {
                text: MaterialIcons.lock
                textFormat: Text.PlainText
                font.family: MaterialIcons.family
                font.pixelSize: 24
                color: AppTheme.colors.primary
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    objectName: "permissionStatusTitle"
                    text: permissions.texts.title
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.DemiBold
                }
                Label {
                    text: permissions.texts.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
        BusyIndicator {
            objectName: "permissionStatusLoading"
            visible: permissions.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            implicitWidth: 24
            implicitHeight: 24
        }
        Repeater {
            model: permissions.loading ? null : permissions.rows
            delegate: ColumnLayout {
                id: row
                required property int index
                required property int kind
                required property string icon
                required property string title
                required property string description
                required property string statusText
                required property bool granted
                required property bool blocked
                required property bool requesting
                Layout.fillWidth: true
                spacing: 0
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
                ItemDelegate {
                    objectName: "permissionRow_" + row.kind
                    Layout.fillWidth: true
                    onClicked: permissions.onKindTap(row.kind)
                    contentItem: RowLayout {
                        spacing: 12
                        Label {
                            text: row.icon
                            textFormat: Text.PlainText
                            font.family: MaterialIcons.family
                            font.pixelSize: 22
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label { text: row.title; textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight }
                            Label {
                                text: row.description
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        BusyIndicator {
                            objectName: "permissionRowSpinner"
                            visible: row.requesting
                            running: visible
                            implicitWidth: 18
                            implicitHeight: 18
                        }
                        Label {
                            objectName: "permissionRowStatus"
                            visible: !row.requesting
                            text: row.statusText
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: row.granted ? AppTheme.colors.primary
                                 : row.blocked ? AppTheme.colors.error
                                 : AppTheme.colors.onSurfaceVariant
                        }
                        Label {
                            objectName: "permissionRowIcon"
                            visible: !row.requesting && !row.granted
                            text: row.blocked ? MaterialIcons.settings : MaterialIcons.chevronRight
                            textFormat: Text.PlainText
                            font.family: MaterialIcons.family
                            font.pixelSize: 18
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
