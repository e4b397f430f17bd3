import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A button of an admin card whose icon gives way to a small progress indicator while it works.
AppButton {
    id: button
    property string glyph
    property bool busy: false

    leadingIcon: busy ? "" : glyph
    leftPadding: busy ? 24 + AppTheme.iconXs : (filledKind ? 24 : 12)
    BusyIndicator {
        objectName: "busyButtonIndicator"
        x: AppTheme.spaceS
        anchors.verticalCenter: parent.verticalCenter
        width: AppTheme.iconXs
        height: AppTheme.iconXs
        visible: button.busy
        running: visible
    }
}
