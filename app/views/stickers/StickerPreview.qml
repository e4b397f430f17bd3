import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views.stickers

// One sticker code inside a text: a progress box while the code is looked up, the sticker once
// it resolves (a tap opens it enlarged), or the code as typed when it does not.
Item {
    id: preview
    objectName: "stickerPreview"
    property string code
    property string typedText
    property int size: 96
    property font font
    property color textColor: AppTheme.colors.onSurface
    readonly property alias lookup: lookup
    readonly property bool enlarged: enlargedView !== null
    property Item enlargedView: null

    implicitWidth: lookup.loading || lookup.resolved ? size : typed.implicitWidth
    implicitHeight: lookup.loading || lookup.resolved ? size : typed.implicitHeight

    StickerCodeLookup {
        id: lookup
        code: preview.code
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 16
        height: 16
        padding: 0
        visible: lookup.loading
        running: visible
    }

    Label {
        id: typed
        objectName: "stickerTypedCode"
        visible: !lookup.loading && !lookup.resolved
        text: preview.typedText
        font: preview.font
        color: preview.textColor
        textFormat: Text.PlainText
    }

    Loader {
        anchors.fill: parent
        active: lookup.resolved
        sourceComponent: StickerTile {
            fileHash: lookup.fileHash
            fileType: lookup.fileType
            onTapped: preview.openEnlarged()
        }
    }

    function openEnlarged() {
        if (!lookup.resolved || enlargedView !== null)
            return
        const host = preview.Window.contentItem
        if (!host)
            return
        enlargedView = enlargedComponent.createObject(host, { code: preview.code, fileHash: lookup.fileHash,
                                                              fileType: lookup.fileType })
        enlargedView.closeRequested.connect(preview.closeEnlarged)
    }

    function closeEnlarged() {
        if (enlargedView === null)
            return
        const view = enlargedView
        enlargedView = null
        view.destroy()
    }

    Component.onDestruction: closeEnlarged()

    Component {
        id: enlargedComponent
        StickerEnlargedView {}
    }
}
