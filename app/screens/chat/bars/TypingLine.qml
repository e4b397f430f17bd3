import QtQuick
import Pellmar.shell.theme

// The typing line of a chat: it switches (slide down from above, fade, height) only when the
// typers change, so repeated packets of one peer never replay it; the old line fades out as the
// new one comes in.
Item {
    id: typingLine
    objectName: "typingLine"
    // Who is typing, as an identity: a new key switches the line.
    property string key: ""
    property string text: ""
    readonly property bool switching: switchOver.running
    // Which of the two lines holds the current typers.
    property bool onA: true
    readonly property string currentText: onA ? lineA.text : lineB.text
    implicitHeight: currentText !== "" ? (onA ? lineA : lineB).implicitHeight + AppTheme.spaceXs : 0
    clip: true
    Behavior on implicitHeight {
        enabled: AppTheme.animationsEnabled
        NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
    }

    component SwitchedLine: Item {
        property alias text: indicator.text
        property real progress: 1
        width: parent ? parent.width : 0
        implicitHeight: indicator.implicitHeight
        opacity: progress
        visible: progress > 0 && text !== ""
        transform: Translate { y: -0.3 * height * (1 - progress) }
        TypingIndicator { id: indicator; width: parent.width }
    }
    SwitchedLine { id: lineA; text: typingLine.text }
    SwitchedLine { id: lineB; progress: 0 }

    onKeyChanged: {
        const outgoing = onA ? lineA : lineB
        const incoming = onA ? lineB : lineA
        switchOver.stop()
        outgoing.text = outgoing.text // keeps the old words while it fades
        incoming.text = Qt.binding(() => typingLine.text)
        onA = !onA
        comingIn.target = incoming
        goingOut.target = outgoing
        if (AppTheme.animationsEnabled) {
            switchOver.start()
        } else {
            outgoing.progress = 0
            incoming.progress = 1
        }
    }
    ParallelAnimation {
        id: switchOver
        NumberAnimation { id: comingIn; property: "progress"; from: 0; to: 1; duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
        NumberAnimation { id: goingOut; property: "progress"; to: 0; duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
    }
}
