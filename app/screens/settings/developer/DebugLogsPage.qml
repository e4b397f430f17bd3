import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.settings

// The logger's recent entries, newest at the end, with a level and text filter and a copy of
// what is shown.
Page {
    id: page
    objectName: "debugLogsPage"
    signal back()
    readonly property DebugLogsState logs: DebugLogsState { }
    readonly property var t: logs.texts
    background: Rectangle { color: AppTheme.current.pageBackground }
    header: DebugPageHeader { title: page.t.logsTitle; backLabel: page.t.back; onBack: page.back() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spaceM
        spacing: AppTheme.spaceS
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceS
            TextField {
                objectName: "logsFilter"
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: page.t.logsFilter
                text: page.logs.filterText
                onTextEdited: page.logs.filterText = text
            }
            AppComboBox {
                objectName: "logsLevel"
                model: page.logs.levelNames
                currentIndex: page.logs.minimumLevel
                onActivated: index => page.logs.minimumLevel = index
            }
            AppButton {
                objectName: "logsCopy"
                kind: "tonal"
                text: page.t.logsCopy
                leadingIcon: MaterialIcons.contentCopy
                enabled: entries.count > 0
                onClicked: page.logs.copyShown()
            }
            AppButton {
                objectName: "logsClear"
                text: page.t.logsClear
                onClicked: page.logs.clear()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                anchors.centerIn: parent
                visible: entries.count === 0
                text: page.t.logsEmpty
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
            }
            ListView {
                id: entries
                objectName: "logsList"
                anchors.fill: parent
                clip: true
                model: page.logs.entries
                // New lines come at the end; stay there unless the user scrolled up.
                property bool following: true
                onMovementEnded: following = atYEnd
                onCountChanged: if (following) positionViewAtEnd()
                Component.onCompleted: positionViewAtEnd()
                ScrollBar.vertical: ScrollBar { }
                delegate: Label {
                    required property string time
                    required property int level
                    required property string levelName
                    required property string message
                    required property string error
                    width: ListView.view.width
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font: MarkdownStyle.monospaceFont(11)
                    text: time + " " + levelName + " " + message + (error !== "" ? ": " + error : "")
                    color: level >= 3 ? AppTheme.colors.error
                        : level === 2 ? AppTheme.colors.tertiary : AppTheme.colors.onSurface
                }
            }
        }
    }
}
