import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell
import Pellmar.screens.settings

// Every user setting by category, with a search over all of them.
Page {
    id: screen
    objectName: "appSettingsScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property AppSettingsState settings: AppSettingsState { }
    // The app's wide-layout rule.
    readonly property bool wide: settings.layoutMode === "forceWide"
        || (settings.layoutMode === "auto" && width >= settings.wideScreenThreshold)

    background: Rectangle { color: AppTheme.current.pageBackground }

    header: ToolBar {
        objectName: "settingsAppBar"
        height: AppTheme.appBarHeight
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: AppTheme.spaceS
            spacing: AppTheme.spaceS
            PageBackButton {
                objectName: "settingsBack"
                text: ""
                visible: screen.router !== null
                onClicked: {
                    if (!screen.router.pop())
                        screen.router.go("/")
                }
            }
            Label {
                objectName: "settingsTitle"
                visible: !screen.settings.searchMode
                Layout.fillWidth: true
                Layout.leftMargin: screen.router ? 0 : AppTheme.spaceL
                text: screen.settings.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitle
                font.weight: Font.DemiBold
                color: AppTheme.colors.onSurface
            }
            TextField {
                id: searchField
                objectName: "settingsSearchField"
                visible: screen.settings.searchMode
                Layout.fillWidth: true
                Accessible.name: placeholderText
                placeholderText: screen.settings.texts.search
                background: null
                onTextChanged: screen.settings.query = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            ToolButton {
                objectName: "settingsSearchToggle"
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                text: screen.settings.searchMode ? MaterialIcons.windowClose : MaterialIcons.search
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.settings.searchMode ? screen.settings.texts.close : screen.settings.texts.search
                onClicked: {
                    screen.settings.searchMode = !screen.settings.searchMode
                    if (!screen.settings.searchMode)
                        searchField.text = ""
                }
            }
        }
    }

    // While searching: the hits, or a line saying there are none.
    Item {
        anchors.fill: parent
        visible: screen.settings.searching
        Label {
            objectName: "settingsNoMatch"
            anchors.centerIn: parent
            visible: hitList.count === 0
            text: screen.settings.texts.noMatch
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
        }
        ListView {
            id: hitList
            objectName: "settingsHits"
            anchors.fill: parent
            clip: true
            model: screen.settings.hits
            ScrollBar.vertical: ScrollBar { }
            delegate: ItemDelegate {
                id: hit
                required property int index
                required property string title
                required property string categoryTitle
                required property var model
                objectName: "settingsHit_" + index
                width: ListView.view.width
                onClicked: {
                    screen.settings.chooseHit(index)
                    searchField.text = ""
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spaceL
                    IconGlyph { text: hit.model.icon; color: AppTheme.colors.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceXxs
                        Label { Layout.fillWidth: true; text: hit.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurface }
                        Label {
                            Layout.fillWidth: true
                            text: hit.categoryTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.typeCaption
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    IconGlyph { text: MaterialIcons.chevronRight; size: AppTheme.iconXxs; color: AppTheme.colors.onSurfaceVariant }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    visible: hit.index < hitList.count - 1
                    color: AppTheme.colors.outlineVariant
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        visible: !screen.settings.searching
        spacing: 0

        // Wide: the category rail.
        ListView {
            id: rail
            objectName: "settingsRail"
            visible: screen.wide
            Layout.preferredWidth: 240
            Layout.fillHeight: true
            clip: true
            model: screen.settings.categories
            delegate: ItemDelegate {
                id: railRow
                required property int category
                required property string title
                required property var model
                objectName: "settingsRail_" + category
                width: ListView.view.width
                Accessible.name: railRow.title
                highlighted: screen.settings.selectedCategory === category
                onClicked: screen.settings.selectCategory(category)
                contentItem: RowLayout {
                    spacing: AppTheme.spaceM
                    IconGlyph {
                        text: railRow.model.icon
                        color: railRow.highlighted ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: railRow.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.weight: railRow.highlighted ? Font.DemiBold : Font.Normal
                        color: railRow.highlighted ? AppTheme.colors.primary : AppTheme.colors.onSurface
                    }
                }
            }
        }
        Rectangle {
            visible: screen.wide
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: AppTheme.colors.outlineVariant
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Narrow: the categories as one drop-down.
            AppComboBox {
                id: categoryChooser
                objectName: "settingsCategoryChooser"
                visible: !screen.wide
                Layout.fillWidth: true
                Layout.margins: AppTheme.spaceM
                model: screen.settings.categories
                textRole: "title"
                valueRole: "category"
                currentIndex: screen.settings.selectedCategory
                onActivated: index => screen.settings.selectCategory(index)
                delegate: ItemDelegate {
                    id: choice
                    required property int index
                    required property string title
                    required property var model
                    width: categoryChooser.width
                    highlighted: categoryChooser.highlightedIndex === index
                    contentItem: RowLayout {
                        spacing: AppTheme.spaceM
                        IconGlyph { text: choice.model.icon; color: AppTheme.colors.primary }
                        Label { Layout.fillWidth: true; text: choice.title; textFormat: Text.PlainText; elide: Text.ElideRight }
                    }
                }
            }

            ListView {
                id: tiles
                objectName: "settingsTiles"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: AppTheme.spaceS
                topMargin: AppTheme.spaceM
                bottomMargin: AppTheme.spaceL
                model: screen.settings.rows
                ScrollBar.vertical: ScrollBar { }
                header: Label {
                    objectName: "settingsCategoryTitle"
                    x: AppTheme.spaceL
                    width: tiles.width - 2 * AppTheme.spaceL
                    bottomPadding: AppTheme.spaceS
                    text: screen.settings.categories.count > 0
                          ? screen.settings.categories.get(screen.settings.selectedCategory).title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Bold
                    color: AppTheme.colors.onSurface
                }
                delegate: DelegateChooser {
                    role: "tile"
                    DelegateChoice { roleValue: "searchEngine"; BrowserSettingTile { width: tiles.width; router: screen.router } }
                    DelegateChoice { roleValue: "userAgent"; BrowserSettingTile { width: tiles.width; router: screen.router } }
                    DelegateChoice { roleValue: "launchBrowser"; BrowserSettingTile { width: tiles.width; router: screen.router } }
                    DelegateChoice {
                        SettingTile {
                            width: tiles.width
                            settings: screen.settings
                            router: screen.router
                        }
                    }
                }
                // A new category fades in from a little to the right.
                NumberAnimation {
                    id: enter
                    target: tiles
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: AppTheme.animationsEnabled ? (screen.wide ? 300 : 280) : 0
                }
                Connections {
                    target: screen.settings
                    function onSelectedCategoryChanged() { if (AppTheme.animationsEnabled) enter.restart() }
                }
            }
        }
    }
}
