import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// A small tinted label (a ticket card's type, status and priority): the colour at 12 % behind
// the label in that colour; corners of 8 and no outline.
Rectangle {
    id: chip
    objectName: "tintedLabelChip"
    property string label
    property color tint: AppTheme.colors.primary

    implicitWidth: text.implicitWidth + 2 * AppTheme.spaceS
    implicitHeight: text.implicitHeight + 2 * AppTheme.spaceXs
    radius: AppTheme.radiusS
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    border.width: 0

    Label {
        id: text
        objectName: "tintedLabelChipText"
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spaceS
        anchors.rightMargin: AppTheme.spaceS
        anchors.topMargin: AppTheme.spaceXs
        anchors.bottomMargin: AppTheme.spaceXs
        verticalAlignment: Text.AlignVCenter
        text: chip.label
        textFormat: Text.PlainText
        color: chip.tint
        font.pixelSize: 11
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
