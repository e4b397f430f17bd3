import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The search over one room's messages; a tapped hit closes the page with {message}.
Page {
    id: page
    objectName: "chatSearchPage"
    property string roomKey
    readonly property alias searchState: search
    signal closeRequested(var result)
    background: null

    ChatSearchState {
        id: search
        objectName: "chatSearchState"
        roomKey: page.roomKey
    }
    Component.onDestruction: search.dispose()

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        implicitHeight: headerColumn.implicitHeight
        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "chatSearchBack"
                    contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: search.texts.back
                    onClicked: page.closeRequested(undefined)
                }
                Label {
                    Layout.fillWidth: true
                    text: search.texts.title
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Medium
                }
            }
            ProgressBar {
                objectName: "chatSearchProgress"
                Layout.fillWidth: true
                Layout.preferredHeight: 2
                indeterminate: true
                visible: search.searching
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: field
            objectName: "chatSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            leftPadding: AppTheme.space4xl
            rightPadding: clearButton.visible ? AppTheme.space4xl : AppTheme.spaceL
            Accessible.name: placeholderText
            placeholderText: search.texts.hint
            focus: true
            onTextChanged: search.query = text
            background: Rectangle {
                radius: 28
                color: AppTheme.colors.surfaceVariant
            }
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                size: AppTheme.iconXs
                color: AppTheme.colors.onSurfaceVariant
            }
            ToolButton {
                id: clearButton
                objectName: "chatSearchClear"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text !== ""
                contentItem: IconGlyph { text: MaterialIcons.windowClose; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: search.texts.clear
                onClicked: field.clear()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateView {
                objectName: "chatSearchPrompt"
                anchors.fill: parent
                visible: search.query.trim() === ""
                icon: MaterialIcons.search
                title: search.texts.prompt
            }
            EmptyStateView {
                objectName: "chatSearchNoHit"
                anchors.fill: parent
                visible: search.query.trim() !== "" && search.results.count === 0 && !search.searching
                icon: MaterialIcons.searchOff
                title: search.texts.noHit
                scrollable: true
            }
            ListView {
                id: hits
                objectName: "chatSearchResults"
                anchors.fill: parent
                clip: true
                visible: search.query.trim() !== "" && search.results.count > 0
                model: search.results
                // Pulled past its top, the list searches again.
                onDragEnded: if (contentY < originY - 60) search.searchNow()
                delegate: ItemDelegate {
                    id: hit
                    required property int index
                    required property string sender
                    required property var snippet
                    required property string time
                    objectName: "chatSearchHit"
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        Rectangle {
                            Layout.preferredWidth: AppTheme.space4xl
                            Layout.preferredHeight: AppTheme.space4xl
                            radius: width / 2
                            color: AppTheme.colors.secondaryContainer
                            IconGlyph {
                                anchors.centerIn: parent
                                text: MaterialIcons.person
                                color: AppTheme.colors.onSecondaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                Layout.fillWidth: true
                                text: hit.sender
                                textFormat: Text.PlainText
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            SearchSnippetText {
                                objectName: "chatSearchSnippet"
                                Layout.fillWidth: true
                                snippet: hit.snippet
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        Label {
                            text: hit.time
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    onClicked: page.closeRequested({ message: search.messageAt(hit.index) })
                }
            }
        }
    }
}
