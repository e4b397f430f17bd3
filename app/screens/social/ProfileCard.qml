import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A card of the profile body with an optional title above its content.
Rectangle {
    id: card
    property string title
    default property alias content: holder.data
    implicitHeight: column.implicitHeight + 2 * AppTheme.spaceL
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor
    Column {
        id: column
        x: AppTheme.spaceL
        y: AppTheme.spaceL
        width: card.width - 2 * AppTheme.spaceL
        spacing: AppTheme.spaceS
        Label {
            visible: card.title !== ""
            text: card.title
            textFormat: Text.PlainText
            font.bold: true
            color: AppTheme.colors.onSurface
        }
        Item {
            id: holder
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
