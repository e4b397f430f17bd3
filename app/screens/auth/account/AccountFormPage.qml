import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme

// The password pages' frame: an app bar with a back button and a centred card (at most 420
// wide) with an icon, the title and an optional note above the page's own fields.
Page {
    id: frame
    property string barTitle
    property string icon: MaterialIcons.lock
    property string note
    default property alias content: body.data
    signal backRequested()

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "accountBackButton"
                text: MaterialIcons.arrowBack
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                onClicked: frame.backRequested()
            }
            Label {
                Layout.fillWidth: true
                text: frame.barTitle
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(height, card.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Pane {
            id: card
            width: Math.min(420, frame.width - 32)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(16, (flick.height - implicitHeight) / 2)
            padding: 24
            Material.elevation: 2
            background: Rectangle {
                radius: AppTheme.radiusL
                color: AppTheme.colors.surfaceContainerLow
                border.color: AppTheme.colors.outlineVariant
            }
            ColumnLayout {
                width: parent.width
                spacing: 0
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: frame.icon
                    textFormat: Text.PlainText
                    font.family: MaterialIcons.family
                    font.pixelSize: 48
                    color: AppTheme.colors.primary
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12
                    text: frame.barTitle
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.typeTitleSmall
                }
                Label {
                    visible: frame.note !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: frame.note
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                ColumnLayout {
                    id: body
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    spacing: 0
                }
            }
        }
    }
}
