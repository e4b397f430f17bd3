import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellmar.shell
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.screens.browser

// The browser's history or bookmarks: filter, delete, clear, and pick an entry to open.
Page {
    id: page
    objectName: "browserLibraryPage"
    property var router: null
    property var args: ({})
    readonly property alias libraryState: library
    readonly property var texts: library.texts
    property bool searching: false

    BrowserLibraryState {
        id: library
        mode: page.args.mode === "bookmarks" ? "bookmarks" : "history"
    }
    Component.onCompleted: library.load()

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "libraryBack"
                text: MaterialIcons.arrowBack
                font.family: MaterialIcons.family
                onClicked: if (page.router) page.router.pop()
            }
            Label {
                Layout.fillWidth: true
                text: library.mode === "bookmarks" ? page.texts.bookmarks : page.texts.history
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
            }
            ToolButton {
                objectName: "librarySearchToggle"
                text: page.searching ? MaterialIcons.windowClose : MaterialIcons.search
                font.family: MaterialIcons.family
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: page.texts.findOnPage
                onClicked: {
                    if (page.searching) {
                        searchField.text = ""
                        library.closeSearch()
                    }
                    page.searching = !page.searching
                }
            }
            ToolButton {
                objectName: "libraryClearHistory"
                visible: library.mode === "history"
                enabled: library.entryCount > 0
                text: MaterialIcons.deleteForever
                font.family: MaterialIcons.family
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: page.texts.clearHistory
                onClicked: {
                    Alerts.show({ title: page.texts.clearHistory, message: " ",
                                  actions: [{ label: page.texts.cancel, value: false },
                                            { label: page.texts.clear, value: true, isPrimary: true, isDestructive: true }] })
                        .then(function(answer) { if (answer === true) library.clearHistory() })
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TextField {
            id: searchField
            objectName: "librarySearchField"
            visible: page.searching
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            Accessible.name: placeholderText
            placeholderText: library.mode === "bookmarks" ? page.texts.searchBookmarks : page.texts.searchHistory
            onTextEdited: library.onSearchTextChanged(text)
        }
        ListView {
            objectName: "libraryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: library.entryCount > 0
            clip: true
            model: library.rows
            delegate: Loader {
                required property bool isHeader
                required property string header
                required property string title
                required property string url
                width: ListView.view.width
                sourceComponent: isHeader ? headerRow : entryRow
                Component {
                    id: headerRow
                    Label {
                        objectName: "libraryHeader"
                        text: header
                        textFormat: Text.PlainText
                        font.bold: true
                        color: AppTheme.colors.primary
                        leftPadding: 16; rightPadding: 16; topPadding: 16; bottomPadding: 4
                    }
                }
                Component {
                    id: entryRow
                    ItemDelegate {
                        objectName: "libraryEntry"
                        onClicked: {
                            library.pick(url)
                            if (page.router) page.router.pop()
                        }
                        contentItem: RowLayout {
                            LetterAvatar { title: title === url ? "" : title; address: url }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { Layout.fillWidth: true; text: title; textFormat: Text.PlainText; elide: Text.ElideRight }
                                Label { Layout.fillWidth: true; text: url; textFormat: Text.PlainText; elide: Text.ElideRight; opacity: 0.7 }
                            }
                            ToolButton {
                                objectName: "libraryDelete"
                                text: MaterialIcons.trash
                                font.family: MaterialIcons.family
                                font.pixelSize: 20
                                ToolTip.visible: hovered
                                Accessible.name: ToolTip.text
                                ToolTip.text: page.texts.delete
                                onClicked: library.remove(url)
                            }
                        }
                    }
                }
            }
        }
        EmptyStateView {
            objectName: "libraryEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: library.entryCount === 0
            icon: library.query !== "" ? MaterialIcons.search : library.mode === "bookmarks" ? MaterialIcons.openInBrowser : MaterialIcons.update
            title: library.query !== "" ? page.texts.noResultsFound
                 : library.mode === "bookmarks" ? page.texts.noBookmarks : page.texts.noHistory
        }
    }

    Rectangle {
        objectName: "libraryMessage"
        visible: library.message !== ""
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 16
        width: libraryMessage.implicitWidth + 32
        height: libraryMessage.implicitHeight + 20
        radius: 8
        color: AppTheme.colors.inverseSurface
        Label { id: libraryMessage; anchors.centerIn: parent; text: library.message; textFormat: Text.PlainText; color: AppTheme.colors.onInverseSurface }
    }
}
