import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.services
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.views.file
import Pellmar.screens.auth
import Pellmar.screens.onboarding

// The window's content: every routed page behind the app lock, and the session overlay over it all.
// Everything here, the alerts and the session overlay included, sits inside one theme scope, so it
// draws in the app's colours and font.
ThemeScope {
    id: root
    objectName: "rootView"
    required property ClientAppState appState
    // Nothing of the user's data shows over the unlock screen.
    readonly property bool locked: AppLockService.locked
    // Rechecks background-delivery state when the app returns to the foreground.
    AppLifecycleWatcher { }
    // The window's own title bar: the modal layers dim it but leave it usable.
    readonly property real titleBarHeight: AppTheme.titleBarHeight

    // The chosen background image, behind every page.
    AppBackdrop {
        anchors.fill: parent
    }

    // Title bar and app lock cover every page, the sign-in screens too; snackbars and alerts sit on top.
    SnackbarHost {
        anchors.fill: parent
        ShellFrame {
            anchors.fill: parent
            page: AppLockGate {
                id: gate
                RouterView {
                    anchors.fill: parent
                    router: root.appState.router
                }
            }
        }
        // Above the page, below the notices, toasts and alerts: the transfer card and its sheet.
        TransferTaskOverlay {
            anchors.fill: parent
            visible: !root.locked
        }
        // Above the page: the connection banner and the security notices.
        FrameNoticesView {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 52
            width: Math.min(parent.width - 32, 560)
            visible: !root.locked
            source: FrameNotices {
                signedIn: root.appState.signedIn
            }
        }
        // New messages and notifications while the window is in front, over every page.
        InAppToastStack {
            anchors.fill: parent
            visible: !root.locked
        }
        AlertLayer { visible: !root.locked }
    }

    // Covers the window while a saved session is restored or could not be restored.
    Item {
        id: sessionOverlay
        objectName: "sessionOverlay"
        anchors.fill: parent
        visible: root.appState.overlay !== ""
        z: 3000

        Rectangle {
            objectName: "sessionOverlayBarrier"
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 138 / 255)
        }
        // Every input below the title bar stops here.
        MouseArea {
            anchors.fill: parent
            anchors.topMargin: root.titleBarHeight
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }

        Loader {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 32)
            sourceComponent: root.appState.overlay === "failed" ? failedCard : restoringCard
        }

        Component {
            id: restoringCard
            InfoPanel {
                objectName: "sessionRestoringCard"
                title: root.appState.overlayTitle
                addDefaultOk: false
                content: Component {
                    ColumnLayout {
                        spacing: AppTheme.spaceL
                        BusyIndicator {
                            running: true
                            implicitWidth: 28
                            implicitHeight: 28
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Label {
                            objectName: "sessionOverlayText"
                            Layout.fillWidth: true
                            text: root.appState.overlayText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
        Component {
            id: failedCard
            AlertCard {
                objectName: "sessionFailedCard"
                tone: Alerts.Error
                title: root.appState.overlayTitle
                message: root.appState.overlayText
                actionViews: [
                    AppButton {
                        objectName: "sessionOverlayOk"
                        kind: "text"
                        text: qsTranslate("QPlatformTheme", "OK")
                        onClicked: root.appState.overlayOk()
                    },
                    AppButton {
                        objectName: "sessionOverlayRetry"
                        kind: "filled"
                        visible: root.appState.retryOffered
                        text: root.appState.retryText
                        onClicked: root.appState.overlayRetry()
                    }
                ]
            }
        }
    }

    Component.onCompleted: Qt.callLater(function() {
        if (root && root.appState)
            root.appState.afterFirstFrame()
    })
}
