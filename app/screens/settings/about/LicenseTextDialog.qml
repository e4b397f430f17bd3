import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// A licence in full: the notice, the selectable text and a copy button. The software licence and
// the font licence (with a way back to the font list) share it.
Dialog {
    id: dialog
    objectName: "licenseTextDialog"

    property string kind: "software"
    property string heading
    property string headingFont
    property string notice
    property string licenseText
    property var texts: ({})
    property bool offersBack: false

    signal copyRequested(string text)
    signal backRequested()

    modal: true
    anchors.centerIn: parent
    font.family: AppTheme.fontFamily
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.foreground: AppTheme.colors.onSurface
    Material.background: AppTheme.current.raisedSurface
    background: Rectangle { radius: AppTheme.dialogRadius; color: AppTheme.current.raisedSurface }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 138 / 255) }
    width: Math.min(700, parent ? parent.width - 48 : 700)
    height: Math.min(600, parent ? parent.height - 48 : 600)
    padding: AppTheme.spaceL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceM
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            ToolButton {
                objectName: "licenseDialogBack"
                visible: dialog.offersBack
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; size: AppTheme.iconXs }
                onClicked: { dialog.close(); dialog.backRequested() }
            }
            IconGlyph {
                visible: !dialog.offersBack
                text: MaterialIcons.description
                color: AppTheme.colors.primary
            }
            Label {
                objectName: "licenseDialogTitle"
                Layout.fillWidth: true
                text: dialog.heading
                textFormat: Text.PlainText
                font.family: dialog.headingFont !== "" ? dialog.headingFont : AppTheme.fontFamily
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "licenseDialogCloseIcon"
                contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs }
                onClicked: dialog.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: noticeRow.implicitHeight + 2 * AppTheme.spaceM
            radius: AppTheme.radiusS
            color: AppTheme.colors.primaryContainer
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: AppTheme.spaceM
                spacing: AppTheme.spaceS
                IconGlyph { text: MaterialIcons.info; size: AppTheme.iconXs; color: AppTheme.colors.onPrimaryContainer }
                Label {
                    objectName: "licenseDialogNotice"
                    Layout.fillWidth: true
                    text: dialog.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onPrimaryContainer
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: AppTheme.radiusS
            color: AppTheme.colors.surfaceContainerHighest
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: AppTheme.spaceM
                spacing: AppTheme.spaceS
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: dialog.texts.fullLicenseText ?? ""; textFormat: Text.PlainText; font.weight: Font.Bold }
                    ToolButton {
                        objectName: "licenseDialogCopy"
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: dialog.texts.copyTooltip ?? ""
                        contentItem: IconGlyph { text: MaterialIcons.contentCopy; size: AppTheme.iconXxs }
                        onClicked: dialog.copyRequested(dialog.licenseText)
                    }
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    TextArea {
                        objectName: "licenseDialogText"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        textFormat: TextEdit.PlainText
                        text: dialog.licenseText
                        font.family: "monospace"
                        font.pixelSize: 11
                        background: null
                    }
                }
            }
        }
        AppButton {
            objectName: "licenseDialogClose"
            Layout.alignment: Qt.AlignRight
            kind: "text"
            text: dialog.texts.close ?? ""
            onClicked: dialog.close()
        }
    }
}
