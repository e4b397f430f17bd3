import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.settings

// Markdown typed on the left is rendered on the right by the chat's own message body.
Page {
    id: page
    objectName: "markdownTestPage"
    signal back()
    readonly property MarkdownTestState md: MarkdownTestState { }
    readonly property var t: md.texts
    background: Rectangle { color: AppTheme.current.pageBackground }
    header: DebugPageHeader { title: page.t.markdownTitle; backLabel: page.t.back; onBack: page.back() }

    component Card: Rectangle {
        default property alias content: inner.data
        radius: 12
        color: AppTheme.colors.surface
        border.width: 1
        border.color: AppTheme.colors.outlineVariant
        implicitHeight: inner.implicitHeight + 32
        ColumnLayout {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: AppTheme.spaceS
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        GridLayout {
            width: Math.min(scroller.availableWidth - 32, 1200)
            x: (scroller.availableWidth - width) / 2
            y: 16
            columns: width >= 960 ? 2 : 1
            columnSpacing: 16
            rowSpacing: 16
            Card {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: page.t.markdownInput; textFormat: Text.PlainText; font.weight: Font.Bold; font.pixelSize: AppTheme.typeTitle }
                Label { Layout.fillWidth: true; text: page.t.markdownSubtitle; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurfaceVariant }
                TextArea {
                    objectName: "markdownSource"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 14 * font.pixelSize * 1.4
                    Layout.maximumHeight: 20 * font.pixelSize * 1.4
                    Accessible.name: placeholderText
                    placeholderText: page.t.markdownHint
                    text: page.md.source
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    onTextChanged: if (text !== page.md.source) page.md.source = text
                }
            }
            Card {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                Label { text: page.t.previewTitle; textFormat: Text.PlainText; font.weight: Font.Bold; font.pixelSize: AppTheme.typeTitle }
                Label { Layout.fillWidth: true; text: page.t.previewLine; textFormat: Text.PlainText; wrapMode: Text.Wrap; color: AppTheme.colors.onSurfaceVariant }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Math.max(preview.implicitHeight, empty.implicitHeight) + 24
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.colors.outlineVariant
                    MarkdownMessageBody {
                        id: preview
                        objectName: "markdownPreview"
                        visible: page.md.hasContent
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: page.md.hasContent ? page.md.source : ""
                        selectable: true
                        shrinkWrap: true
                    }
                    Label {
                        id: empty
                        objectName: "markdownPreviewEmpty"
                        visible: !page.md.hasContent
                        x: 12
                        y: 12
                        text: page.t.previewEmpty
                        textFormat: Text.PlainText
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }
}
