import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.chat

// The messages of a merged history, one level deep: who sent each and what it said.
Page {
    id: page
    objectName: "mergedForwardHistoryPage"
    property var router: null
    property var args: ({})
    property string location: ""
    background: Rectangle { color: AppTheme.colors.surface }

    ForwardCardState { id: forward; bundle: page.args && page.args.bundle ? page.args.bundle : null }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            PageBackButton {
                objectName: "mergedHistoryBack"
                text: ""
                onClicked: if (page.router) page.router.pop()
            }
            Label {
                objectName: "mergedHistoryTitle"
                Layout.fillWidth: true
                text: forward.pageTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Medium
                color: AppTheme.colors.onSurface
            }
        }
    }

    Label {
        objectName: "mergedHistoryEmpty"
        anchors.centerIn: parent
        visible: forward.rows.length === 0
        text: forward.noContentText
        textFormat: Text.PlainText
        color: AppTheme.colors.onSurfaceVariant
    }
    ColumnLayout {
        anchors.fill: parent
        visible: forward.rows.length > 0
        spacing: 0
        Label {
            objectName: "mergedHistoryCount"
            Layout.margins: AppTheme.spaceL
            visible: text !== ""
            text: forward.countText
            textFormat: Text.PlainText
            font.italic: true
            color: AppTheme.colors.onSurfaceVariant
        }
        ListView {
            id: items
            objectName: "mergedHistoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: forward.rows
            delegate: Column {
                id: item
                required property var modelData
                required property int index
                readonly property string bodyText: modelData.content
                width: items.width
                Rectangle {
                    visible: item.index > 0
                    width: parent.width
                    height: 1
                    color: AppTheme.colors.outlineVariant
                }
                RowLayout {
                    x: AppTheme.spaceL
                    width: parent.width - 2 * AppTheme.spaceL
                    spacing: 10
                    Item { implicitHeight: AppTheme.spaceM }
                    UserAvatar {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: AppTheme.spaceM
                        implicitWidth: 24
                        implicitHeight: 24
                        avatarRadius: 12
                        url: item.modelData.avatarUrl
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: AppTheme.spaceM
                        Layout.bottomMargin: AppTheme.spaceM
                        spacing: 0
                        Label {
                            objectName: "mergedHistorySender"
                            Layout.fillWidth: true
                            text: item.modelData.name
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            color: AppTheme.colors.onSurface
                        }
                        MarkdownMessageBody {
                            Layout.topMargin: AppTheme.spaceXs
                            Layout.maximumWidth: parent.width
                            visible: text !== ""
                            text: item.bodyText
                            selectable: true
                            shrinkWrap: true
                            router: page.router
                        }
                        Label {
                            objectName: "mergedHistoryFile"
                            Layout.fillWidth: true
                            Layout.topMargin: AppTheme.spaceXxs
                            visible: item.modelData.fileLine !== ""
                            text: item.modelData.fileLine
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
