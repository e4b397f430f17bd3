import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// Beside an own message: a small spinner while it is sent, the error mark of a failed send
// (the reason in its tooltip; a tap sends it again), nothing once the server has it.
Item {
    id: indicator
    property var row: null
    property ChatDetailState chat: null
    property color color
    readonly property bool pending: row !== null && row.isMe && row.status === "MessageStatus.pending"
    readonly property bool failed: row !== null && row.isMe && row.status === "MessageStatus.failed"
    visible: pending || failed
    implicitWidth: failed ? resend.implicitWidth : (pending ? 10 : 0)
    implicitHeight: failed ? resend.implicitHeight : (pending ? 10 : 0)

    BusyIndicator {
        objectName: "messagePending"
        anchors.fill: parent
        visible: indicator.pending
        running: visible
        padding: 0
        opacity: 0.7
    }
    ToolButton {
        id: resend
        objectName: "resendButton"
        visible: indicator.failed
        padding: 3
        implicitWidth: 13 + 2 * padding
        implicitHeight: 13 + 2 * padding
        contentItem: IconGlyph { text: MaterialIcons.errorOutline; size: 13; color: AppTheme.colors.error }
        background: null
        ToolTip.visible: hovered
        ToolTip.text: indicator.row && indicator.row.facts ? (indicator.row.facts.failure || "") : ""
        onClicked: if (indicator.chat) indicator.chat.resend(indicator.row.key)
    }
}
