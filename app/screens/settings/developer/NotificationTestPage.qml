import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.settings

// One row per sample kind, each with an in-app and a system button that the notification
// settings enable; the rows follow the settings while the page is shown.
Page {
    id: page
    objectName: "notificationTestPage"
    signal back()
    readonly property NotificationTestState test: NotificationTestState { }
    readonly property var t: test.texts
    background: Rectangle { color: AppTheme.current.pageBackground }
    header: DebugPageHeader { title: page.t.notifyTitle; backLabel: page.t.back; onBack: page.back() }

    ListView {
        objectName: "notificationSamples"
        anchors.fill: parent
        clip: true
        model: page.test.samples
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string title
            required property string glyph
            required property string kind
            required property bool inAppEnabled
            required property bool systemEnabled
            objectName: "notificationSample_" + kind
            width: ListView.view.width
            hoverEnabled: false
            contentItem: RowLayout {
                spacing: AppTheme.spaceM
                IconGlyph { text: row.glyph; size: AppTheme.iconS; color: AppTheme.colors.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceXxs
                    Label { Layout.fillWidth: true; text: row.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurface }
                    Label {
                        Layout.fillWidth: true
                        text: page.t.testBody
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.typeCaption
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                AppButton {
                    objectName: "inAppButton"
                    kind: "tonal"
                    text: page.t.inAppButton
                    enabled: row.inAppEnabled
                    onClicked: page.test.triggerInApp(row.index)
                }
                AppButton {
                    objectName: "systemButton"
                    kind: "tonal"
                    text: page.t.systemButton
                    enabled: row.systemEnabled
                    onClicked: page.test.triggerSystem(row.index)
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.colors.outlineVariant
            }
        }
    }
}
