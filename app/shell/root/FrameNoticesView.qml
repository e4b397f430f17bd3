import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// The connection banner and the security notices, stacked above the page.
ColumnLayout {
    id: notices
    objectName: "frameNotices"
    required property FrameNotices source
    spacing: AppTheme.spaceS

    Pane {
        id: banner
        objectName: "connectionBanner"
        Layout.alignment: Qt.AlignHCenter
        visible: opacity > 0
        opacity: notices.source.bannerVisible ? 1 : 0
        Behavior on opacity { enabled: AppTheme.animationsEnabled; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        padding: 10
        Material.elevation: 3
        Material.background: notices.source.bannerPhase === "disconnected" ? AppTheme.colors.errorContainer
                            : notices.source.bannerPhase === "connected" ? AppTheme.colors.primaryContainer
                            : AppTheme.colors.surfaceContainerHigh
        RowLayout {
            spacing: AppTheme.spaceS
            BusyIndicator {
                visible: notices.source.bannerPhase === "connecting"
                running: visible
                implicitWidth: 18
                implicitHeight: 18
            }
            Label { objectName: "connectionBannerText"; text: notices.source.bannerText; textFormat: Text.PlainText }
        }
        MouseArea {
            anchors.fill: parent
            enabled: notices.source.bannerPhase === "disconnected"
            onClicked: notices.source.retry()
        }
    }

    Repeater {
        model: [
            { key: "fallback", visible: notices.source.fallbackNoticeVisible,
              title: notices.source.fallbackTitle, message: notices.source.fallbackMessage },
            { key: "credentials", visible: notices.source.credentialsNoticeVisible,
              title: notices.source.credentialsTitle, message: notices.source.credentialsMessage }
        ]
        delegate: Pane {
            required property var modelData
            objectName: "notice_" + modelData.key
            visible: modelData.visible
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            padding: AppTheme.spaceM
            Material.elevation: 2
            Material.background: AppTheme.colors.tertiaryContainer
            ColumnLayout {
                anchors.fill: parent
                Label { text: modelData.title; textFormat: Text.PlainText; font.weight: Font.DemiBold; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Label { text: modelData.message; textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap }
                AppButton {
                    objectName: "dismiss_" + modelData.key
                    Layout.alignment: Qt.AlignRight
                    kind: "text"
                    text: notices.source.dismissText
                    onClicked: modelData.key === "fallback" ? notices.source.dismissFallback()
                                                            : notices.source.dismissCredentials()
                }
            }
        }
    }
}
