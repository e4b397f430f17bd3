import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
    clip: true

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: chip.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, chip.width - 2 * chip.horizontalPadding)
        spacing: AppTheme.spaceXs
        IconGlyph {
            objectName: "labelChipIcon"
            visible: chip.icon !== ""
            text: chip.icon
            size: 13
            color: chip.tint
        }
        Label {
            id: label
            objectName: "labelChipText"
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: chip.label
            color: chip.tint
            font.pixelSize: AppTheme.typeSmall
            font.weight: Font.Bold
            font.letterSpacing: 0.1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
