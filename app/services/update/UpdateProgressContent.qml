import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.services.update

// The body of the download dialog: a spinner and the text, no buttons. It closes its card when the
// download that opened it has ended.
RowLayout {
    id: body
    objectName: "updateProgress"

    property int viewId: -1
    property var card: null

    spacing: AppTheme.spaceL

    function closeCard() {
        if (body.card)
            body.card.closeRequested(undefined)
    }

    Component.onCompleted: {
        let p = body.parent
        while (p && p.closeRequested === undefined)
            p = p.parent
        body.card = p
        if (body.card)
            body.card.addDefaultOk = false
        if (!UpdateService.progressOpen(body.viewId))
            Qt.callLater(body.closeCard)
    }

    Connections {
        target: UpdateService
        function onProgressEnded(id) {
            if (id === body.viewId)
                body.closeCard()
        }
    }

    BusyIndicator {
        running: true
        implicitWidth: 28
        implicitHeight: 28
    }
    Label {
        objectName: "updateProgressText"
        Layout.fillWidth: true
        text: UpdateService.texts.downloading
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurface
    }
}
