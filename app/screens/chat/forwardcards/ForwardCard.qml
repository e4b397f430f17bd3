import QtQuick
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The body of a message that carries forwarded messages: one forwarded message inline (a
// version 1 bundle with at most one), else the merged card that opens the history.
Item {
    id: card
    objectName: "forwardCard"
    property var bundle: null
    property color color: AppTheme.colors.onSurface
    property color background: AppTheme.colors.surfaceVariant
    signal historyRequested()
    readonly property alias cardState: forwardState
    implicitWidth: Math.min(320, shown.implicitWidth)
    implicitHeight: shown.implicitHeight

    ForwardCardState { id: forwardState; bundle: card.bundle }
    Loader {
        id: shown
        width: card.width
        sourceComponent: forwardState.inlineCard ? inlineCard : mergedCard
    }
    Component {
        id: inlineCard
        ForwardedMessageCard { forward: forwardState; color: card.color }
    }
    Component {
        id: mergedCard
        MergedForwardCard {
            forward: forwardState
            color: card.color
            onOpened: card.historyRequested()
        }
    }
}
