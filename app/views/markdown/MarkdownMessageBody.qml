import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// The one markdown view of the app: a message text as blocks (text with chips, spoilers and
// formulas in its lines, tables, code, images, display formulas, rules). The blocks are built by
// the state and only again when the text, `selectable`, the spoiler flag or the theme change.
Item {
    id: messageBody
    objectName: "markdownMessageBody"

    property string text
    property bool selectable: false
    // true: as wide as the content needs; false: the full width it is given.
    property bool shrinkWrap: false
    // A Component of a Menu for the selection area (its `selectedText` is set); none: the default.
    property Component contextMenuBuilder: null
    // The router a tapped mention pushes its profile page onto ("/user/" + uid); without one,
    // the nearest enclosing view's (a bubble, a forwarded card or a history row gives none).
    property var router: null
    function mentionRouter() {
        if (router)
            return router
        for (let p = parent; p; p = p.parent) {
            if (p.router)
                return p.router
        }
        return null
    }
    readonly property alias bodyState: renderState
    signal mentionOpened(string uid)

    implicitWidth: {
        let widest = 0
        for (let i = 0; i < blocksRepeater.count; ++i) {
            const item = blocksRepeater.itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    implicitHeight: column.implicitHeight
    width: shrinkWrap ? implicitWidth : (parent ? parent.width : implicitWidth)
    height: implicitHeight

    MarkdownBodyState {
        id: renderState
        text: messageBody.text
        selectable: messageBody.selectable
        onMentionOpened: uid => messageBody.mentionOpened(uid)
    }

    Column {
        id: column
        width: messageBody.width
        Repeater {
            id: blocksRepeater
            // By count: a new text with as many blocks keeps the built ones (a list row reused for
            // another message), and each block follows its entry.
            model: renderState.blockCount
            delegate: Loader {
                id: blockLoader
                required property int index
                readonly property var modelData: {
                    renderState.builds
                    return renderState.blockAt(index)
                }
                width: column.width
                sourceComponent: {
                    switch (modelData.kind) {
                    case "text": return textBlock
                    case "table": return tableBlock
                    case "code": return codeBlock
                    case "image": return imageBlock
                    case "formula": return formulaBlock
                    default: return ruleBlock
                    }
                }
                Component {
                    id: textBlock
                    MarkdownTextBlock {
                        block: blockLoader.modelData
                        bodyState: renderState
                        body: messageBody
                    }
                }
                Component {
                    id: tableBlock
                    Flickable {
                        objectName: "markdownTable"
                        implicitWidth: cells.implicitWidth
                        implicitHeight: cells.implicitHeight
                        height: implicitHeight
                        contentWidth: cells.width
                        contentHeight: cells.height
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                        MarkdownTextBlock {
                            id: cells
                            block: blockLoader.modelData
                            bodyState: renderState
                            body: messageBody
                            unwrapped: true
                        }
                    }
                }
                Component {
                    id: codeBlock
                    MarkdownCodeBlock {
                        code: blockLoader.modelData.code
                        highlighted: blockLoader.modelData.highlighted
                        bodyState: renderState
                    }
                }
                Component {
                    id: imageBlock
                    MarkdownImage { source: blockLoader.modelData.source }
                }
                Component {
                    id: formulaBlock
                    MarkdownFormulaBlock { block: blockLoader.modelData }
                }
                Component {
                    id: ruleBlock
                    Item {
                        implicitHeight: AppTheme.spaceL
                        Rectangle {
                            objectName: "markdownRule"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: AppTheme.colors.outlineVariant
                        }
                    }
                }
            }
        }
    }
}
