import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar

// The window's content: every routed page behind the app lock, and the session overlay over it all.
Item {
    id: root
    objectName: "rootView"
    required property ClientAppState appState
    // Nothing of the user's data shows over the unlock screen.
    readonly property bool locked: AppLockService.locked

    // Title bar and app lock cover every page, the sign-in screens too; snackbars and alerts sit on top.
    SnackbarHost {
        anchors.fill: parent
        ShellFrame {
            anchors.fill: parent
            page: AppLockGate {
                id: gate
                language: root.appState.language
                RouterView {
                    anchors.fill: parent
                    router: root.appState.router
                    language: root.appState.language
                }
            }
        }
        // Above the page: the connection banner and the security notices.
        FrameNoticesView {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 52
            width: Math.min(parent.width - 32, 560)
            visible: !root.locked
            source: FrameNotices {
                language: root.appState.language
                signedIn: root.appState.signedIn
            }
        }
        AlertLayer { visible: !root.locked }
    }

    // Covers the window while a saved session is restored or could not be restored.
    Rectangle {
        id: sessionOverlay
        objectName: "sessionOverlay"
        anchors.fill: parent
        visible: root.appState.overlay !== ""
        color: Qt.rgba(0, 0, 0, 138 / 255)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }

        Pane {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 32)
            padding: 24
            Material.elevation: 6

            ColumnLayout {
                anchors.fill: parent
                spacing: 16
                Label {
                    objectName: "sessionOverlayTitle"
                    text: root.appState.overlayTitle
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
                BusyIndicator {
                    visible: root.appState.overlay === "restoring"
                    running: visible
                    implicitWidth: 28
                    implicitHeight: 28
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "sessionOverlayText"
                    text: root.appState.overlayText
                    wrapMode: Text.Wrap
                    horizontalAlignment: root.appState.overlay === "restoring" ? Text.AlignHCenter : Text.AlignLeft
                    Layout.fillWidth: true
                }
                RowLayout {
                    visible: root.appState.overlay === "failed"
                    Layout.alignment: Qt.AlignRight
                    Button {
                        objectName: "sessionOverlayOk"
                        text: "OK"
                        flat: true
                        onClicked: root.appState.overlayOk()
                    }
                    Button {
                        objectName: "sessionOverlayRetry"
                        visible: root.appState.retryOffered
                        text: root.appState.retryText
                        highlighted: true
                        onClicked: root.appState.overlayRetry()
                    }
                }
            }
        }
    }

    Component.onCompleted: Qt.callLater(function() {
        if (!root || !root.appState)
            return
        root.appState.checkRepairedAlert()
        root.appState.afterFirstFrame()
    })
}
