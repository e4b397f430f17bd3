import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// A pill with an icon and a bold label (a ticket's type, status, priority, target, the staff
// badge): the colour at 12 % inside a 1-pixel outline at 18 %. Narrower than its content, it cuts
// the label and keeps the icon.
Rectangle {
    id: chip
    objectName: "labelChip"
    property string label
    property color tint: AppTheme.colors.primary
    property string icon

    readonly property real horizontalPadding: 10
    readonly property real verticalPadding: 5
    readonly property real iconPart: glyph.visible ? glyph.implicitWidth + row.spacing : 0
    implicitWidth: iconPart + text.implicitWidth + 2 * horizontalPadding
    implicitHeight: Math.max(glyph.implicitHeight, text.implicitHeight) + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
    clip: true

    Row {
        id: row
        x: chip.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.spaceXs
        IconGlyph {
            id: glyph
            objectName: "labelChipIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.icon !== ""
            text: chip.icon
            size: 13
            color: chip.tint
        }
        Label {
            id: text
            objectName: "labelChipText"
            anchors.verticalCenter: parent.verticalCenter
            // Its own width while there is room; only the label gives way when there is not.
            width: Math.max(0, Math.min(implicitWidth, chip.width - 2 * chip.horizontalPadding - chip.iconPart))
            text: chip.label
            textFormat: Text.PlainText
            color: chip.tint
            font.pixelSize: AppTheme.typeSmall
            font.weight: Font.Bold
            font.letterSpacing: 0.1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
