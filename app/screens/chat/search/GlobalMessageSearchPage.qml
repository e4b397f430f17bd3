import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.chat

// The search over every chat of the account; a tapped hit closes the page with {hit}.
Page {
    id: page
    objectName: "globalSearchPage"
    readonly property alias searchState: search
    signal closeRequested(var result)
    background: null

    GlobalSearchState {
        id: search
        objectName: "globalSearchState"
    }
    Component.onDestruction: search.dispose()

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "globalSearchBack"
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
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: field
            objectName: "globalSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            leftPadding: AppTheme.space4xl
            rightPadding: AppTheme.space4xl
            Accessible.name: placeholderText
            placeholderText: search.texts.hint
            focus: true
            onTextChanged: search.query = text
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                size: AppTheme.iconXs
                color: AppTheme.colors.onSurfaceVariant
            }
            BusyIndicator {
                objectName: "globalSearchBusy"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: AppTheme.iconM
                height: AppTheme.iconM
                running: search.searching
                visible: running
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateView {
                objectName: "globalSearchEmpty"
                anchors.fill: parent
                visible: search.results.count === 0
                icon: search.query.trim() !== "" ? MaterialIcons.searchOff : MaterialIcons.search
                title: search.query.trim() !== "" ? search.texts.noHit : search.texts.prompt
            }
            ListView {
                objectName: "globalSearchResults"
                anchors.fill: parent
                clip: true
                visible: search.results.count > 0
                model: search.results
                delegate: ItemDelegate {
                    id: hit
                    required property int index
                    required property string title
                    required property string messageText
                    objectName: "globalSearchHit"
                    width: ListView.view.width
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        IconGlyph { text: MaterialIcons.chat; color: AppTheme.colors.onSurfaceVariant }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                Layout.fillWidth: true
                                text: hit.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: hit.messageText
                                textFormat: Text.PlainText
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: AppTheme.colors.outlineVariant
                    }
                    onClicked: page.closeRequested({ hit: search.hitAt(hit.index) })
                }
            }
        }
    }
}
