import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The sheet in which the user picks how to reach the authentication platform: closes with the
// channel's number (in-app 0, system browser 1, manual 2) or without a result.
// The root is no layout: a layout's implicit height is its own to compute, and binding it to its
// children's made the sheet's first layout pass work on items being replaced (a crash at open).
Flickable {
    id: picker
    objectName: "externalAuthChannelPicker"
    required property var texts
    property bool loopbackSupported: false
    signal closeRequested(var result)

    implicitHeight: Math.min(contentHeight, (Overlay.overlay ? Overlay.overlay.height : 600) * 0.8)
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        width: picker.width
        spacing: 0

        Label {
            id: title
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            text: picker.texts.pickerTitle
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeTitleSmall
            font.weight: Font.DemiBold
        }
        ColumnLayout {
            id: rows
            Layout.fillWidth: true
            Layout.bottomMargin: AppTheme.spaceL
            spacing: 0
            Repeater {
                model: [
                    { channel: 0, icon: MaterialIcons.language, title: picker.texts.pickerInApp,
                      note: picker.texts.pickerInAppNote, enabled: true },
                    { channel: 1, icon: MaterialIcons.openInBrowser, title: picker.texts.pickerBrowser,
                      note: picker.loopbackSupported ? picker.texts.pickerBrowserNote : picker.texts.extNoLoopback,
                      enabled: picker.loopbackSupported },
                    { channel: 2, icon: MaterialIcons.keyboard, title: picker.texts.pickerManual,
                      note: picker.texts.pickerManualNote, enabled: true }
                ]
                ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "channelRow_" + modelData.channel
                    Layout.fillWidth: true
                    enabled: modelData.enabled
                    onClicked: picker.closeRequested(modelData.channel)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceL
                        IconGlyph {
                            text: row.modelData.icon
                            color: row.enabled ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeBodyLarge
                                opacity: row.enabled ? 1 : 0.5
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.note
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: AppTheme.typeCaption
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
