import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// The failed-load view of a list or page, with a tonal Retry button.
Item {
    id: view
    objectName: "errorStateView"
    property string message
    property string detail
    property string retryLabel: "Retry"
    signal retry()

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, view.width - 64)
        spacing: 0
        IconGlyph {
            objectName: "errorStateIcon"
            Layout.alignment: Qt.AlignHCenter
            size: AppTheme.icon4xl
            text: MaterialIcons.errorOutline
            color: AppTheme.colors.outline
        }
        Item { implicitHeight: 16 }
        Label {
            objectName: "errorStateMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.message
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            font.weight: Font.Medium
            color: AppTheme.colors.onSurface
        }
        Item { visible: detailLabel.visible; implicitHeight: 8 }
        Label {
            id: detailLabel
            objectName: "errorStateDetail"
            visible: view.detail !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.detail
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurfaceVariant
        }
        Item { implicitHeight: 20 }
        AppButton {
            objectName: "errorStateRetry"
            Layout.alignment: Qt.AlignHCenter
            kind: "tonal"
            text: view.retryLabel
            leadingIcon: MaterialIcons.refresh
            onClicked: view.retry()
        }
    }
}
