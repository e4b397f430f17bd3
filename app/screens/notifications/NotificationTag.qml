import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A small pill on a notification card: its colour at 12 % behind the optional icon and the text.
Rectangle {
    id: tag
    property string text
    property color tone: AppTheme.colors.primary
    property string icon

    implicitWidth: row.implicitWidth + 2 * AppTheme.spaceS
    implicitHeight: row.implicitHeight + AppTheme.spaceXxs * 2
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.spaceXs
        IconGlyph {
            visible: tag.icon !== ""
            text: tag.icon
            size: AppTheme.typeCaption
            color: tag.tone
        }
        Label {
            text: tag.text
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            font.weight: Font.DemiBold
            color: tag.tone
        }
    }
}
