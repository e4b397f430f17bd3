import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme

// A failure in place of a page's content: its icon, the message and a "Retry" action.
Item {
    id: view
    objectName: "errorRetryView"
    property string message
    property string icon: MaterialIcons.errorOutline
    property string retryLabel: "Retry"
    signal retry()

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, view.width - 64)
        spacing: AppTheme.spaceL
        IconGlyph {
            objectName: "errorRetryIcon"
            Layout.alignment: Qt.AlignHCenter
            size: AppTheme.icon4xl
            text: view.icon
            color: AppTheme.colors.error
        }
        Label {
            objectName: "errorRetryMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.message
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "errorRetryButton"
            Layout.alignment: Qt.AlignHCenter
            kind: "filled"
            text: view.retryLabel
            leadingIcon: MaterialIcons.refresh
            onClicked: view.retry()
        }
    }
}
