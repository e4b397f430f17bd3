import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// Shown instead of an image whose host is not trusted: what happened, the host, "Load Image" and
// the notes on domain protection.
Rectangle {
    id: box
    objectName: "untrustedImagePlaceholder"
    property string host
    signal loadRequested()
    signal infoRequested()
    property var texts: ({})

    implicitHeight: Math.max(120, content.implicitHeight + 2 * AppTheme.spaceM)
    height: implicitHeight
    radius: AppTheme.radiusM
    readonly property color tone: AppTheme.colors.errorContainer
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)
    border.width: 1
    border.color: Qt.rgba(AppTheme.colors.error.r, AppTheme.colors.error.g, AppTheme.colors.error.b, 0.35)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: AppTheme.spaceM
        spacing: 0
        RowLayout {
            spacing: AppTheme.spaceS
            IconGlyph { text: MaterialIcons.block; size: AppTheme.iconXs; color: AppTheme.colors.error }
            Label {
                Layout.fillWidth: true
                text: box.texts.imageBlockedTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.typeBody
                font.weight: Font.DemiBold
                color: AppTheme.colors.error
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: box.texts.imageBlockedText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            objectName: "untrustedImageHost"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spaceXs
            text: box.host
            textFormat: Text.PlainText
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.WrapAnywhere
            font.pixelSize: AppTheme.typeSmall
            font.family: "monospace"
            color: AppTheme.colors.onSurfaceVariant
        }
        RowLayout {
            Layout.topMargin: AppTheme.spaceS
            Layout.alignment: Qt.AlignRight
            spacing: AppTheme.spaceXs
            ToolButton {
                objectName: "loadImageButton"
                text: box.texts.loadImage
                icon.width: 16
                icon.height: 16
                font.pixelSize: AppTheme.typeCaption
                Material.foreground: AppTheme.colors.error
                onClicked: box.loadRequested()
            }
            ToolButton {
                objectName: "imageProtectionInfo"
                padding: 0
                contentItem: IconGlyph { text: MaterialIcons.info; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: box.texts.aboutProtection
                onClicked: box.infoRequested()
            }
        }
    }
}
