import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// The announcement entries of the inbox, the content of a bottom sheet: a header with a close
// button, then one tile per entry (what happened, its title, date and text).
Item {
    id: panel
    objectName: "announcementNotices"
    property var ctl
    property real maxHeight: 600
    signal closeRequested(var value)

    implicitWidth: 400
    implicitHeight: 0.8 * maxHeight

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceXl
            Layout.rightMargin: AppTheme.spaceS
            Layout.topMargin: AppTheme.spaceS
            Label {
                Layout.fillWidth: true
                text: panel.ctl.texts.notifications
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            ToolButton {
                objectName: "announcementNoticesClose"
                contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
                Accessible.name: panel.ctl.texts.close
                onClicked: panel.closeRequested(undefined)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.colors.outlineVariant }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: panel.ctl.inboxLoading
                running: visible
            }
            EmptyMessageView {
                objectName: "announcementNoticesEmpty"
                anchors.fill: parent
                visible: !panel.ctl.inboxLoading && panel.ctl.notices.count === 0
                icon: MaterialIcons.notifications
                message: panel.ctl.texts.noNotifications
            }
            ListView {
                objectName: "announcementNoticesList"
                anchors.fill: parent
                anchors.margins: AppTheme.spaceM
                visible: !panel.ctl.inboxLoading && panel.ctl.notices.count > 0
                clip: true
                spacing: 6
                model: panel.ctl.notices
                delegate: Rectangle {
                    id: tile
                    required property string title
                    required property string content
                    required property string time
                    required property string kind
                    readonly property color tone: kind === "deleted" ? AppTheme.colors.error : AppTheme.colors.primary
                    width: ListView.view.width
                    implicitHeight: tileColumn.implicitHeight + 2 * AppTheme.spaceM
                    radius: AppTheme.cardRadius
                    color: AppTheme.current.cardColor
                    ColumnLayout {
                        id: tileColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: AppTheme.spaceM
                        spacing: AppTheme.spaceXs
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceS
                            IconGlyph {
                                size: AppTheme.iconXs
                                text: tile.kind === "edited" ? MaterialIcons.edit
                                    : tile.kind === "deleted" ? MaterialIcons.trash : MaterialIcons.campaign
                                color: tile.tone
                            }
                            Label {
                                Layout.fillWidth: true
                                text: tile.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.weight: Font.DemiBold
                                color: tile.tone
                            }
                            Label {
                                text: tile.time
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: tile.content
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onSurface
                        }
                    }
                }
            }
        }
    }
}
