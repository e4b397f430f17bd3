import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme

// The registration pages' frame: an app bar with a back button, and a centred card (at most 400
// wide) with the logo, the title and the page's subtitle above the page's own content.
Page {
    id: frame
    property string barTitle
    property string heading
    property string subtitle
    property bool showBar: true
    default property alias content: body.data
    signal backRequested()

    background: Rectangle { color: AppTheme.colors.background }
    header: ToolBar {
        visible: frame.showBar
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "registerBackButton"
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
        contentHeight: Math.max(height, card.implicitHeight + 2 * AppTheme.spaceL)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Pane {
            id: card
            width: Math.min(400, frame.width - 2 * AppTheme.spaceL)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(AppTheme.spaceL, (flick.height - implicitHeight) / 2)
            padding: AppTheme.spaceXxl
            Material.elevation: 2
            background: Rectangle {
                radius: AppTheme.radiusL
                color: AppTheme.colors.surfaceContainerLow
                border.color: AppTheme.colors.outlineVariant
            }
            ColumnLayout {
                width: parent.width
                spacing: 0
                Rectangle {
                    visible: frame.heading !== ""
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: AppTheme.radiusL
                    clip: true
                    color: "transparent"
                    Image {
                        anchors.fill: parent
                        source: "qrc:/Pellmar/assets/logo.png"
                        fillMode: Image.PreserveAspectFit
                    }
                }
                Label {
                    visible: frame.heading !== ""
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceL
                    text: frame.heading
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.typeTitleSmall
                }
                Label {
                    objectName: "registerSubtitle"
                    visible: frame.subtitle !== ""
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: AppTheme.spaceXs
                    Layout.bottomMargin: AppTheme.spaceXxl
                    text: frame.subtitle
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                ColumnLayout {
                    id: body
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceM
                }
            }
        }
    }
}
