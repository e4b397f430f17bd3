import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// Beside an own message: a small spinner while it is sent, the error mark of a failed send
// (the reason in its tooltip; a tap sends it again), nothing once the server has it. Both are
// built only while shown: most rows of a list need neither.
Item {
    id: statusMark
    property var row: null
    property ChatDetailState chat: null
    property color color
    readonly property bool pending: row !== null && row.isMe && row.status === "MessageStatus.pending"
    readonly property bool failed: row !== null && row.isMe && row.status === "MessageStatus.failed"
    visible: pending || failed
    implicitWidth: failed ? failedMark.implicitWidth : (pending ? 10 : 0)
    implicitHeight: failed ? failedMark.implicitHeight : (pending ? 10 : 0)

    Loader {
        anchors.fill: parent
        active: statusMark.pending
        sourceComponent: BusyIndicator {
            objectName: "messagePending"
            running: true
            padding: 0
            opacity: 0.7
        }
    }
    Loader {
        id: failedMark
        active: statusMark.failed
        sourceComponent: ToolButton {
            objectName: statusMark.canResend ? "resendButton" : "sendRefusedMark"
            padding: 3
            implicitWidth: 13 + 2 * padding
            implicitHeight: 13 + 2 * padding
            contentItem: IconGlyph { text: MaterialIcons.errorOutline; size: 13; color: AppTheme.colors.error }
            background: null
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: statusMark.row && statusMark.row.facts ? (statusMark.row.facts.failure || "") : ""
            // A refusal that sending again cannot mend shows the mark without the resend.
            enabled: statusMark.canResend
            onClicked: if (statusMark.chat) statusMark.chat.resend(statusMark.row.key)
        }
    }
    readonly property bool canResend: failed && row.facts !== null && row.facts.canResend
}
