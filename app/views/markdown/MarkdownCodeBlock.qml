import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown

// A fenced code block: highlighted monospace text that scrolls sideways, selectable, with a copy
// button at its upper right corner.
Item {
    id: codeView
    objectName: "markdownCodeBlock"
    property string code
    // Themed HTML of the highlighter; empty: the code in the base style.
    property string highlighted
    property MarkdownBodyState bodyState
    readonly property alias textItem: codeText

    implicitWidth: codeText.implicitWidth + 2 * AppTheme.spaceL + 2
    implicitHeight: box.implicitHeight + 2 * AppTheme.spaceS

    Rectangle {
        id: box
        y: AppTheme.spaceS
        width: parent.width
        implicitHeight: codeText.implicitHeight + 2 * AppTheme.spaceL
        height: implicitHeight
        radius: AppTheme.radiusS
        border.width: 1
        border.color: AppTheme.colors.outlineVariant
        color: AppTheme.dark ? AppTheme.colors.surfaceBright : AppTheme.colors.surfaceDim
        clip: true

        Flickable {
            id: scroller
            objectName: "markdownCodeScroll"
            anchors.fill: parent
            anchors.margins: AppTheme.spaceL
            contentWidth: codeText.implicitWidth
            contentHeight: codeText.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

            TextEdit {
                id: codeText
                objectName: "markdownCodeText"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                textFormat: codeView.highlighted.length > 0 ? TextEdit.RichText : TextEdit.PlainText
                text: codeView.highlighted.length > 0
                      ? "<div style=\"white-space:pre\">" + codeView.highlighted + "</div>" : codeView.code
                font: MarkdownStyle.monospaceFont(AppTheme.typeBody)
                color: AppTheme.dark ? Qt.rgba(214 / 255, 214 / 255, 214 / 255, 1) : Qt.rgba(36 / 255, 41 / 255, 47 / 255, 1)
                selectionColor: AppTheme.colors.primaryContainer
                selectedTextColor: AppTheme.colors.onPrimaryContainer
            }
        }

        ToolButton {
            id: copyButton
            objectName: "markdownCopyCode"
            anchors.top: parent.top
            anchors.topMargin: AppTheme.spaceM
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spaceS
            width: 28
            height: 28
            padding: 0
            contentItem: IconGlyph {
                text: MaterialIcons.contentCopy
                size: 14
                color: AppTheme.colors.onSurfaceVariant
            }
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            ToolTip.text: codeView.bodyState ? codeView.bodyState.texts.copyCode : ""
            onClicked: if (codeView.bodyState) codeView.bodyState.copyCode(copyButton, codeView.code)
        }
    }
}
