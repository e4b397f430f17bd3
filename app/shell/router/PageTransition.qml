import QtQuick

// How a page enters: the tab transition (fade and a short slide, backward or forward), the chat room
// transition, the default fade, or none. With animations off every page appears at once.
QtObject {
    id: transition
    property Item target
    property Translate shift
    property string kind: "default"
    property bool backward: false
    property bool expanded: false
    property bool animated: true

    // ease-out cubic (0.215, 0.61, 0.355, 1.0)
    readonly property var easeOut: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
    readonly property int duration: !animated || kind === "none" ? 0
                                   : kind === "tab" ? 500
                                   : kind === "chatRoom" ? (expanded ? 260 : 300)
                                   : 200

    property ParallelAnimation running: ParallelAnimation {
        NumberAnimation { id: fade; target: transition.target; property: "opacity"; to: 1; easing.type: Easing.BezierSpline; easing.bezierCurve: transition.easeOut }
        NumberAnimation { id: slideX; target: transition.shift; property: "x"; to: 0; easing.type: Easing.BezierSpline; easing.bezierCurve: transition.easeOut }
        NumberAnimation { id: slideY; target: transition.shift; property: "y"; to: 0; easing.type: Easing.BezierSpline; easing.bezierCurve: transition.easeOut }
    }

    function play() {
        running.stop()
        if (!target || !shift)
            return
        const w = target.width, h = target.height
        let fromOpacity = 1, fromX = 0, fromY = 0
        if (kind === "tab") {
            fromOpacity = 0
            if (expanded)
                fromY = (backward ? -0.06 : 0.06) * h
            else
                fromX = (backward ? -0.08 : 0.08) * w
        } else if (kind === "chatRoom") {
            if (expanded) {
                fromOpacity = 0
                fromX = 0.05 * w
            } else {
                fromX = w
            }
        } else if (kind === "default") {
            fromOpacity = 0
        }
        if (duration === 0) {
            target.opacity = 1
            shift.x = 0
            shift.y = 0
            return
        }
        target.opacity = fromOpacity
        shift.x = fromX
        shift.y = fromY
        fade.from = fromOpacity; fade.duration = duration
        slideX.from = fromX; slideX.duration = duration
        slideY.from = fromY; slideY.duration = duration
        running.start()
    }
}
