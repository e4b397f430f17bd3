import QtQuick
import Pellmar.shell.theme
import Pellmar.shell

// One toast: slides in (from the right in the column, from above in the stack) while it unfolds,
// counts its lifetime down, and plays its exit when the service marks it dismissed.
Item {
    id: entry
    objectName: "inAppToastEntry"
    required property InAppToastStackState stackState
    property bool wide: true
    property string toastId
    property string toastTitle
    property string toastBody
    property string toastSubtitle
    property string toastAvatarUrl
    property int toastLifetime: 5000
    property bool toastDismissed: false
    // 0 hidden .. 1 shown, through the entrance curve.
    property real entrance: 0
    // 0 .. 1 over the lifetime; the bar shows 1 minus it.
    property real countdown: 0
    property bool settled: false
    readonly property real fullHeight: card.implicitHeight

    implicitHeight: fullHeight * entrance
    height: implicitHeight
    clip: true

    InAppToastCard {
        id: card
        width: entry.width
        y: entry.wide ? (entry.height - entry.fullHeight) / 2 : -(1 - entry.entrance) * entry.fullHeight
        x: entry.wide ? (1 - entry.entrance) * entry.width : 0
        wide: entry.wide
        stackState: entry.stackState
        toastId: entry.toastId
        title: entry.toastTitle
        body: entry.toastBody
        subtitle: entry.toastSubtitle
        avatarUrl: entry.toastAvatarUrl
        countdown: entry.countdown
    }

    NumberAnimation {
        id: enter
        target: entry
        property: "entrance"
        to: 1
        duration: AppTheme.animationsEnabled ? 300 : 0
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
    }
    NumberAnimation {
        id: leave
        target: entry
        property: "entrance"
        to: 0
        duration: AppTheme.animationsEnabled ? 250 : 0
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
        onFinished: entry.stackState.remove(entry.toastId)
    }
    // Only a display: the service's own timer ends the toast.
    NumberAnimation {
        id: progress
        target: entry
        property: "countdown"
        from: 0
        to: 1
        duration: entry.toastLifetime
    }

    function runCountdown() {
        progress.stop()
        countdown = 0
        if (AppTheme.animationsEnabled)
            progress.start()
    }

    onToastLifetimeChanged: {
        if (!settled)
            return
        progress.duration = toastLifetime
        if (!toastDismissed)
            runCountdown()
    }
    onToastDismissedChanged: {
        if (!settled)
            return
        if (toastDismissed) {
            enter.stop()
            leave.start()
        } else {
            leave.stop()
            enter.start()
        }
    }
    Component.onCompleted: {
        settled = true
        if (toastDismissed) {
            entrance = 0
        } else {
            enter.start()
            runCountdown()
        }
    }
}
