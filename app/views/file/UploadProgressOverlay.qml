import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file

// Over a message's upload placeholder: the state of its newest upload task, nothing otherwise.
Item {
    id: overlay
    objectName: "uploadProgressOverlay"
    property alias messageId: watch.messageId
    visible: watch.active

    UploadTaskWatch { id: watch }

    readonly property bool hasBar: typeof watch.progress === "number" && watch.progress > 0

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.3; color: Qt.rgba(AppTheme.colors.surface.r, AppTheme.colors.surface.g, AppTheme.colors.surface.b, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(AppTheme.colors.surface.r, AppTheme.colors.surface.g, AppTheme.colors.surface.b, 0.92) }
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 10
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ProgressPercentBadge {
                implicitWidth: 14
                implicitHeight: 14
                progress: watch.progress
            }
            Label {
                objectName: "uploadProgressText"
                Layout.fillWidth: true
                text: watch.text
                textFormat: Text.PlainText
                font.weight: Font.Medium
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
        }
        TransferProgressBar {
            objectName: "uploadProgressBar"
            visible: overlay.hasBar
            implicitWidth: 180
            value01: watch.progress
            barHeight: 3
        }
    }
}
