import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A full-width filled button of the profile: a leading icon (a small spinner while busy) and a
// centred text of at most two lines.
Button {
    id: control
    property string glyph
    property bool busy: false
    highlighted: true
    font.capitalization: Font.MixedCase
    contentItem: RowLayout {
        spacing: AppTheme.spaceS
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: control.busy
            running: visible
            Layout.preferredWidth: AppTheme.iconXxs
            Layout.preferredHeight: AppTheme.iconXxs
        }
        IconGlyph {
            visible: !control.busy && control.glyph !== ""
            size: AppTheme.iconXxs
            text: control.glyph
            color: AppTheme.colors.onPrimary
            opacity: control.enabled ? 1 : 0.38
        }
        Label {
            Layout.maximumWidth: control.availableWidth - AppTheme.iconXxs - AppTheme.spaceS
            text: control.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: AppTheme.colors.onPrimary
            opacity: control.enabled ? 1 : 0.38
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        implicitHeight: 44
        radius: AppTheme.buttonRadius
        color: control.enabled ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
        opacity: control.enabled ? 1 : 0.6
    }
}
