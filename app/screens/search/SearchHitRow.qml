import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// One hit of the universal search: a round avatar, the name, then a join chip with a detail,
// a one-line subtitle or a two-line message snippet.
ItemDelegate {
    id: row
    property bool showDivider: false
    property string avatarUrl
    property string avatarIcon: MaterialIcons.person
    property string title
    property string subtitle
    property string chipText
    property string detailText
    property var snippet: null

    leftPadding: AppTheme.spaceL
    rightPadding: AppTheme.spaceL
    topPadding: AppTheme.spaceS
    bottomPadding: AppTheme.spaceS

    contentItem: RowLayout {
        spacing: AppTheme.spaceM
        UserAvatar {
            Layout.alignment: Qt.AlignVCenter
            avatarRadius: 24
            url: row.avatarUrl
            icon: row.avatarIcon
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "hitTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: 600
                color: AppTheme.colors.onSurface
            }
            RowLayout {
                visible: row.chipText !== ""
                spacing: AppTheme.spaceS
                Rectangle {
                    radius: AppTheme.radiusS
                    color: AppTheme.colors.secondaryContainer
                    implicitWidth: chip.implicitWidth + 2 * AppTheme.spaceS
                    implicitHeight: chip.implicitHeight + 2 * AppTheme.spaceXxs
                    Label {
                        id: chip
                        objectName: "hitChip"
                        anchors.centerIn: parent
                        text: row.chipText
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.typeSmall
                        color: AppTheme.colors.onSecondaryContainer
                    }
                }
                Label {
                    objectName: "hitDetail"
                    Layout.fillWidth: true
                    text: row.detailText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            Label {
                objectName: "hitSubtitle"
                Layout.fillWidth: true
                visible: row.snippet === null && row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: AppTheme.colors.onSurfaceVariant
            }
            SearchSnippetText {
                objectName: "hitSnippet"
                Layout.fillWidth: true
                visible: row.snippet !== null
                snippet: row.snippet !== null ? row.snippet : ({ text: "", highlightStart: -1, highlightLength: 0 })
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    // Between rows, indented past the avatar.
    Rectangle {
        visible: row.showDivider
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.leftMargin: 76
        anchors.right: parent.right
        height: 1
        color: AppTheme.colors.outlineVariant
    }
}
