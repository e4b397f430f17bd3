import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The details sheet of one package: each section only when its data is there.
ColumnLayout {
    id: sheet
    objectName: "licenseDetails"
    property var record: ({})
    property var texts: ({})
    readonly property var spdx: record.spdx ?? []
    signal closeRequested(var result)
    signal linkRequested(string address)
    signal copyRequested()

    implicitHeight: (Window.window ? Window.window.height : 600) * 0.7
    spacing: AppTheme.spaceS

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: AppTheme.spaceS
        implicitWidth: 40
        implicitHeight: 4
        radius: 2
        color: AppTheme.colors.outlineVariant
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spaceL
        Layout.rightMargin: AppTheme.spaceS
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "licenseDetailsName"
                Layout.fillWidth: true
                text: sheet.record.name ?? ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
                font.pixelSize: AppTheme.typeSubtitle
                elide: Text.ElideRight
            }
            Label {
                objectName: "licenseDetailsVersion"
                visible: sheet.record.versionLine !== undefined
                text: sheet.record.versionLine ?? ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        ToolButton {
            objectName: "licenseDetailsClose"
            contentItem: IconGlyph { text: MaterialIcons.close; size: AppTheme.iconXs }
            onClicked: sheet.closeRequested(undefined)
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
    Flickable {
        id: body
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentHeight: sections.implicitHeight + AppTheme.spaceL
        clip: true
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: sections
            x: AppTheme.spaceL
            width: body.width - 2 * AppTheme.spaceL
            spacing: AppTheme.spaceS

            Label {
                objectName: "licenseSectionDescription"
                visible: (sheet.record.description ?? "") !== ""
                text: sheet.texts.description ?? ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
            }
            Label {
                visible: (sheet.record.description ?? "") !== ""
                Layout.fillWidth: true
                text: sheet.record.description ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "licenseSectionType"
                visible: sheet.spdx.length > 0
                text: sheet.texts.licenseType ?? ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
            }
            Flow {
                visible: sheet.spdx.length > 0
                Layout.fillWidth: true
                spacing: AppTheme.spaceS
                Repeater {
                    model: sheet.spdx
                    Rectangle {
                        required property string modelData
                        radius: AppTheme.radiusS
                        color: AppTheme.colors.tertiaryContainer
                        implicitWidth: typeText.implicitWidth + 2 * AppTheme.spaceS
                        implicitHeight: typeText.implicitHeight + AppTheme.spaceXs
                        Label {
                            id: typeText
                            anchors.centerIn: parent
                            text: parent.modelData
                            textFormat: Text.PlainText
                            color: AppTheme.colors.onTertiaryContainer
                        }
                    }
                }
            }
            Label {
                objectName: "licenseSectionLinks"
                visible: sheet.record.homepage !== undefined || sheet.record.repository !== undefined
                text: sheet.texts.links ?? ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
            }
            Repeater {
                model: [
                    { key: "homepage", icon: MaterialIcons.language },
                    { key: "repository", icon: MaterialIcons.openInBrowser }
                ]
                ItemDelegate {
                    required property var modelData
                    objectName: "licenseLink_" + modelData.key
                    visible: sheet.record[modelData.key] !== undefined
                    Layout.fillWidth: true
                    onClicked: sheet.linkRequested(sheet.record[modelData.key])
                    background: Rectangle { radius: AppTheme.radiusS; color: AppTheme.current.cardColor }
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        IconGlyph { text: modelData.icon; size: AppTheme.iconXs; color: AppTheme.colors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { text: sheet.texts[modelData.key] ?? ""; textFormat: Text.PlainText }
                            Label {
                                Layout.fillWidth: true
                                text: sheet.record[modelData.key] ?? ""
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        IconGlyph { text: MaterialIcons.openInNew; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                    }
                }
            }
            Label {
                objectName: "licenseSectionText"
                visible: sheet.record.licenseText !== undefined
                text: sheet.texts.licenseText ?? ""
                textFormat: Text.PlainText
                font.weight: Font.Bold
            }
            Rectangle {
                visible: sheet.record.licenseText !== undefined
                Layout.fillWidth: true
                implicitHeight: licenseRow.implicitHeight + 2 * AppTheme.spaceM
                radius: AppTheme.radiusS
                color: AppTheme.colors.surfaceContainerHighest
                RowLayout {
                    id: licenseRow
                    anchors.fill: parent
                    anchors.margins: AppTheme.spaceM
                    TextEdit {
                        objectName: "licenseDetailsText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: sheet.record.licenseText ?? ""
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.family: "monospace"
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onSurface
                    }
                    ToolButton {
                        objectName: "licenseDetailsCopy"
                        Layout.alignment: Qt.AlignTop
                        ToolTip.visible: hovered
                        Accessible.name: ToolTip.text
                        ToolTip.text: sheet.texts.copyTooltip ?? ""
                        contentItem: IconGlyph { text: MaterialIcons.contentCopy; size: AppTheme.iconXxs }
                        onClicked: sheet.copyRequested()
                    }
                }
            }
        }
    }
}
