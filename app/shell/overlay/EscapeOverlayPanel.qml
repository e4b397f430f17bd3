import QtQuick
import Pellmar.shell.theme

// Modal layer under the app's own dialogs: dims the window below the title bar, shows the built
// content centred, fades in and out over 150 ms and closes on Escape or a click outside the content
// when dismissible. `closed` comes once, after the fade-out; the owner then removes the panel.
FocusScope {
    id: panel
    objectName: "escapeOverlayPanel"
    anchors.fill: parent

    property real topInset: 40
    property bool dismissible: true
    property color barrierColor: Qt.rgba(0, 0, 0, 138 / 255)
    // Builds the content; the content closes the panel through a `closeRequested(var result)` signal.
    property Component builder
    readonly property bool closing: priv.closing
    readonly property Item contentItem: contentLoader.item as Item

    signal closed(var result)

    function close(result) {
        if (priv.closing)
            return
        priv.closing = true
        priv.result = result
        fadeIn.stop()
        fadeOut.start()
    }

    QtObject {
        id: priv
        property bool closing: false
        property var result
        property real progress: 0
    }

    // Ease-out (0, 0, 0.58, 1).
    NumberAnimation {
        id: fadeIn
        target: priv; property: "progress"; from: 0; to: 1; duration: AppTheme.animationsEnabled ? 150 : 0
        easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        running: true
    }
    NumberAnimation {
        id: fadeOut
        target: priv; property: "progress"; to: 0; duration: AppTheme.animationsEnabled ? 150 : 0
        easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        onFinished: {
            if (!panel.parent)
                return
            // Faded out: it takes no more input while its owner removes it.
            panel.visible = false
            panel.closed(priv.result)
        }
    }

    // Escape is the open panel's, ahead of the window's shortcuts (a page's Back, the popup it
    // opened over), even when it does not close it: nothing below a modal alert reacts to it.
    Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Escape }
    Keys.onPressed: (event) => {
        event.accepted = event.key === Qt.Key_Escape
        if (event.accepted && panel.dismissible)
            panel.close(undefined)
    }

    Item {
        id: area
        anchors.fill: parent
        anchors.topMargin: panel.topInset
        clip: true
        opacity: priv.progress

        Rectangle {
            objectName: "overlayBarrier"
            anchors.fill: parent
            color: panel.barrierColor
            // Takes every click on the dimmed layer; closes only when dismissible.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onClicked: if (panel.dismissible) panel.close(undefined)
                onWheel: (wheel) => { wheel.accepted = true }
            }
        }

        // The content takes its own clicks; only the dimmed layer around it closes the panel.
        MouseArea {
            anchors.fill: contentLoader
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => { wheel.accepted = true }
        }
        Loader {
            id: contentLoader
            objectName: "overlayContent"
            anchors.centerIn: parent
            width: panel.contentItem ? Math.min(panel.contentItem.implicitWidth, area.width) : 0
            height: panel.contentItem ? Math.min(panel.contentItem.implicitHeight, area.height) : 0
            sourceComponent: panel.builder
        }
        Connections {
            target: contentLoader.item
            ignoreUnknownSignals: true
            function onCloseRequested(result) { panel.close(result) }
        }
    }

    Component.onCompleted: Qt.callLater(() => { if (panel.parent) panel.forceActiveFocus() })
}
