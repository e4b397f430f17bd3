import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.forum

// "/forum/search": forums and posts whose texts hold the query, in two sections.
Page {
    id: screen
    objectName: "forumSearchPage"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias searchState: ctl
    background: Rectangle { color: AppTheme.colors.background }

    ForumSearchState { id: ctl; objectName: "forumSearchState"; router: screen.router }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "forumSearchBack"
                visible: !!screen.router && screen.router.canPop
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                onClicked: screen.router.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceS
                text: ctl.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TextField {
            id: field
            objectName: "forumSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceM
            Accessible.name: placeholderText
            placeholderText: ctl.texts.hint
            leftPadding: 40
            onTextEdited: ctl.query = text
            IconGlyph {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spaceM
                anchors.verticalCenter: parent.verticalCenter
                text: MaterialIcons.search
                size: AppTheme.iconXs
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        ProgressBar {
            objectName: "forumSearchProgress"
            Layout.fillWidth: true
            visible: ctl.loading
            indeterminate: true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyStateView {
                objectName: "forumSearchEmpty"
                anchors.fill: parent
                visible: !ctl.hasResults
                icon: field.text.trim() !== "" ? MaterialIcons.searchOff : MaterialIcons.search
                title: field.text.trim() !== "" ? ctl.texts.noResults : ctl.texts.hint
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: ctl.hasResults
                list: results
                onRefresh: ctl.searchAgain()
                ListView {
                    id: results
                    objectName: "forumSearchResults"
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: ctl.results
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        // The first row of a kind carries its section header.
                        Label {
                            objectName: "forumSearchSection_" + entry.modelData.kind
                            visible: entry.modelData.first
                            padding: AppTheme.spaceM
                            text: entry.modelData.kind === "forum" ? ctl.texts.forums : ctl.texts.posts
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                    ItemDelegate {
                        id: hit
                        readonly property var modelData: entry.modelData
                        objectName: "forumSearchHit" + entry.index
                        width: entry.width
                        onClicked: modelData.kind === "forum" ? ctl.openForum(modelData.fid) : ctl.openPost(modelData.fid, modelData.pid)
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            IconGlyph { text: hit.modelData.kind === "forum" ? MaterialIcons.forum : MaterialIcons.description; color: AppTheme.colors.primary }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: hit.modelData.kind === "forum" ? hit.modelData.forum_name : hit.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: hit.modelData.kind === "forum" ? hit.modelData.introduction : hit.modelData.content
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: hit.modelData.kind === "forum" ? 1 : 2
                                    color: AppTheme.colors.onSurfaceVariant
                                    font.pixelSize: AppTheme.typeSmall
                                }
                            }
                        }
                    }
                    }
                }
            }
        }
    }
}
