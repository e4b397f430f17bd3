import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A spoiler in a text line: hidden, a filled chip with the "Hidden" label; revealed, an outlined
// chip with the text. Every spoiler of one body flips together.
Item {
    id: chip
    objectName: "spoilerChip"
    property string text
    property bool revealed: false
    property string hiddenLabel
    signal tapped()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        radius: 4
        color: chip.revealed ? "transparent" : AppTheme.colors.tertiary
        border.width: chip.revealed ? 1 : 0
        border.color: AppTheme.colors.outline
        Row {
            id: row
            anchors.centerIn: parent
            spacing: AppTheme.spaceXs
            IconGlyph {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.revealed ? MaterialIcons.visibility : MaterialIcons.visibilityOff
                size: AppTheme.iconXxs
                color: chip.revealed ? AppTheme.colors.onSurface : AppTheme.colors.onTertiary
            }
            Label {
                objectName: "spoilerLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.revealed ? chip.text : chip.hiddenLabel
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeBody
                color: chip.revealed ? AppTheme.colors.onSurface : AppTheme.colors.onTertiary
            }
        }
    }
    TapHandler { onTapped: chip.tapped() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
