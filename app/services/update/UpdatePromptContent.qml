import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views.markdown
import Pellmar.services.update

// The body of the update prompt: the versions and the question, then the change log when there
// is one, scrolling inside the dialog.
ColumnLayout {
    id: body
    objectName: "updatePrompt"

    property int viewId: -1
    readonly property var prompt: UpdateService.prompt(viewId)
    readonly property string notes: prompt.notes ?? ""

    spacing: 0
    implicitWidth: 420

    Label {
        objectName: "updatePromptMessage"
        Layout.fillWidth: true
        text: body.prompt.message ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
    }
    Item { visible: body.notes !== ""; implicitHeight: AppTheme.spaceL }
    Rectangle {
        visible: body.notes !== ""
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppTheme.colors.outlineVariant
    }
    Label {
        objectName: "updatePromptChangelogLabel"
        visible: body.notes !== ""
        Layout.topMargin: AppTheme.spaceS
        Layout.bottomMargin: AppTheme.spaceS
        text: UpdateService.texts.changelog
        textFormat: Text.PlainText
        font.weight: Font.Bold
        color: AppTheme.colors.onSurface
    }
    ProgressiveTextView {
        objectName: "updatePromptChangelog"
        visible: body.notes !== ""
        Layout.fillWidth: true
        text: body.notes
        progressive: true
        maxHeight: UpdateService.changelogHeightFor(body.Window.window ? body.Window.window.height : 0)
    }
}
