import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views.markdown
import Pellmar.services.update

// The body of the update tile's change-log dialog: the latest status, then the whole notes,
// rendered a few blocks at a time as they scroll.
ColumnLayout {
    id: body
    objectName: "updateChangelog"

    property int viewId: -1
    readonly property var prompt: UpdateService.prompt(viewId)
    readonly property real boxHeight: UpdateService.changelogHeightFor(body.Window.window ? body.Window.window.height : 0)

    spacing: AppTheme.spaceM
    implicitWidth: 420

    Label {
        objectName: "updateChangelogStatus"
        Layout.fillWidth: true
        text: body.prompt.message ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppTheme.colors.onSurfaceVariant
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: body.boxHeight
        ProgressiveTextView {
            objectName: "updateChangelogText"
            width: parent.width
            text: body.prompt.notes ?? ""
            progressive: true
            maxHeight: body.boxHeight
        }
    }
}
