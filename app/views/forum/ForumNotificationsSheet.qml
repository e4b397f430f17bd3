import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// The forum entries of the inbox, newest first; a tap closes the sheet and opens the entry's
// target. Reading them is left to the bell, which marked them read.
Item {
    id: sheet
    objectName: "forumNotificationsSheet"
    property ForumNotificationsState notifications: ForumNotificationsState {}
    signal closeRequested(var result)

    implicitWidth: 360
    implicitHeight: (Window.window ? Window.window.height : 600) * 0.75

    Connections {
        target: sheet.notifications
        function onCloseRequested() { sheet.closeRequested(undefined) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            Label {
                Layout.fillWidth: true
                text: sheet.notifications.texts.notifications
                font.pixelSize: AppTheme.typeTitle
                textFormat: Text.PlainText
            }
            ToolButton {
                objectName: "forumSheetClose"
                text: MaterialIcons.windowClose
                font.family: AppTheme.iconFontFamily
                font.pixelSize: AppTheme.iconM
                onClicked: sheet.closeRequested(undefined)
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "forumSheetEmpty"
                anchors.centerIn: parent
                visible: sheet.notifications.entries.count === 0
                text: sheet.notifications.texts.noNotifications
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            ListView {
                id: list
                objectName: "forumSheetList"
                anchors.fill: parent
                clip: true
                visible: count > 0
                model: sheet.notifications.entries
                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string title
                    required property string content
                    required property string glyph
                    objectName: "forumSheetEntry" + index
                    width: ListView.view.width
                    onClicked: sheet.notifications.open(index)
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceL
                        IconGlyph { objectName: "forumSheetEntryIcon"; text: row.glyph; color: AppTheme.colors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label { Layout.fillWidth: true; text: row.title; textFormat: Text.PlainText; elide: Text.ElideRight }
                            Label {
                                Layout.fillWidth: true
                                text: row.content
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurfaceVariant
                                font.pixelSize: AppTheme.typeCaption
                            }
                        }
                        IconGlyph {
                            text: row.mirrored ? MaterialIcons.chevronLeft : MaterialIcons.chevronRight
                            size: AppTheme.iconS
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        visible: row.index < list.count - 1
                        color: AppTheme.colors.outlineVariant
                    }
                }
            }
        }
    }
}
