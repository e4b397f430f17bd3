import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A tile's own line: icon, title and description, and whatever control follows them.
RowLayout {
    id: row
    property string icon
    property string title
    property string description
    default property alias trailing: end.data
    spacing: AppTheme.spaceM

    IconGlyph {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: AppTheme.spaceXxs
        visible: row.icon !== ""
        text: row.icon
        size: AppTheme.iconS
        color: AppTheme.colors.primary
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spaceXxs
        Label {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: row.description !== ""
            text: row.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.typeCaption
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    Item {
        id: end
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
