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

    AppLockGate {
        id: gate
        anchors.fill: parent
        language: root.appState.language
        RouterView {
            anchors.fill: parent
            router: root.appState.router
            language: root.appState.language
        }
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

    // Messages the root view raises: an info alert and a snackbar that hides after 3 s.
    Dialog {
        id: infoAlert
        objectName: "infoAlert"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        property alias text: infoAlertText.text
        Label { id: infoAlertText; objectName: "infoAlertText"; wrapMode: Text.Wrap; width: Math.min(360, root.width - 64) }
    }
    Pane {
        id: snackbar
        objectName: "snackbar"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        padding: 12
        Material.elevation: 4
        property alias text: snackbarText.text
        Label { id: snackbarText; objectName: "snackbarText" }
        Timer { id: snackbarTimer; interval: 3000; onTriggered: snackbar.visible = false }
    }
    Connections {
        target: root.appState
        function onInfoAlertRequested(text) { infoAlert.text = text; infoAlert.open() }
        function onSnackbarRequested(text) { snackbar.text = text; snackbar.visible = true; snackbarTimer.restart() }
    }

    Component.onCompleted: Qt.callLater(function() {
        root.appState.checkRepairedAlert()
        root.appState.afterFirstFrame()
    })
}
