import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The frame of a friends sheet: a title bar with a close button above the content. The sheet
// closes with a result through closeRequested (a profile route, or nothing).
ColumnLayout {
    id: frame
    property string title
    default property alias content: holder.data
    signal closeRequested(var value)
    spacing: 0
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spaceL
        Layout.rightMargin: AppTheme.spaceXs
        Label {
            Layout.fillWidth: true
            text: frame.title
            font.bold: true
            font.pixelSize: AppTheme.typeSubtitle
            color: AppTheme.colors.onSurface
        }
        ToolButton {
            objectName: "sheetClose"
            contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurfaceVariant }
            onClicked: frame.closeRequested(undefined)
        }
    }
    Item {
        id: holder
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
