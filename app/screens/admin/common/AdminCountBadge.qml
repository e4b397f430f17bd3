import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme

// The count badge of a console tile: the number up to 99, "99+" from 100; red while anything waits.
Rectangle {
    id: badge
    objectName: "countBadge"
    property int count: 0
    readonly property string shownText: count >= 100 ? "99+" : String(count)
    readonly property bool alerting: count >= 1

    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 2 * AppTheme.spaceS)
    implicitHeight: label.implicitHeight + AppTheme.spaceXxs * 2
    radius: height / 2
    color: alerting ? AppTheme.colors.error : AppTheme.colors.surfaceContainerHighest

    Label {
        id: label
        objectName: "countBadgeText"
        anchors.centerIn: parent
        text: badge.shownText
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.typeSmall
        font.weight: Font.Bold
        color: badge.alerting ? AppTheme.colors.onError : AppTheme.colors.onSurfaceVariant
    }
}
