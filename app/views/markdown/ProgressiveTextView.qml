import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views.markdown

// A long markdown text (a change log) in a bordered box of limited height. Progressive: cut into
// chunks rendered a few at a time as the user scrolls, one markdown body each. Preview: the first
// ~700 characters, no scrolling. A new text starts again at two chunks.
Rectangle {
    id: box
    objectName: "progressiveTextView"

    property string text
    property real maxHeight: 320
    property bool progressive: true
    readonly property int chunkChars: 700
    property real padding: AppTheme.spaceM
    readonly property alias chunkState: textState

    implicitWidth: parent ? parent.width : 400
    implicitHeight: Math.min(maxHeight, (progressive ? column.implicitHeight : previewLabel.implicitHeight) + 2 * padding)
    radius: AppTheme.radiusS
    clip: true
    border.width: 1
    border.color: AppTheme.colors.outline
    readonly property color muted: AppTheme.colors.surfaceContainerHighest
    color: Qt.rgba(muted.r, muted.g, muted.b, 0.5)

    ProgressiveTextState { id: textState; text: box.text }

    MarkdownMessageBody {
        id: previewLabel
        objectName: "progressivePreview"
        visible: !box.progressive
        x: box.padding
        y: box.padding
        width: box.width - 2 * box.padding
        shrinkWrap: false
        text: box.progressive ? "" : textState.previewText
    }

    Flickable {
        id: flick
        objectName: "progressiveFlickable"
        visible: box.progressive
        anchors.fill: parent
        anchors.margins: box.padding
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        onContentYChanged: textState.onScrolled(contentY, contentHeight, height)

        Column {
            id: column
            width: flick.width
            spacing: 0
            Repeater {
                model: box.progressive ? textState.shownChunks : []
                MarkdownMessageBody {
                    required property string modelData
                    width: column.width
                    text: modelData
                }
            }
            // After each build with chunks left, check once after the frame whether the box is filled.
            onImplicitHeightChanged: fillCheck.schedule()
        }
    }

    // After each build with chunks left: once the next frame is out, check whether the box is filled.
    QtObject {
        id: fillCheck
        property bool pending: false
        function schedule() {
            if (!box.progressive || pending || !textState.hasMore)
                return
            pending = true
            if (!box.Window.window)
                Qt.callLater(run)
        }
        function run() {
            if (!pending)
                return
            pending = false
            if (!box.visible || !textState.hasMore)
                return
            // Not laid out yet: look again after the next frame.
            if (flick.height <= 0 || (textState.rendered > 0 && flick.contentHeight <= 0)) {
                pending = true
                if (box.Window.window)
                    box.Window.window.requestUpdate()
                else
                    Qt.callLater(run)
                return
            }
            textState.afterFrame(flick.contentY, flick.contentHeight, flick.height)
        }
    }
    Connections {
        target: box.Window.window
        enabled: fillCheck.pending
        function onFrameSwapped() { fillCheck.run() }
    }
    Connections {
        target: textState
        function onChunksChanged() { fillCheck.schedule() }
    }
    Component.onCompleted: fillCheck.schedule()
}
