import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.admin

// The root user's editor of the server's configuration: a section rail (or picker), the rows of
// the current section or of the search, and the save bar.
Page {
    id: screen
    objectName: "serverSettingsScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property ServerSettingsState settings: ServerSettingsState { }
    readonly property var t: settings.texts
    readonly property bool ready: settings.canManage && settings.infoLoaded
    // Scroll positions by "server-settings-" and the section's name.
    property var scrollPositions: ({})
    property string shownSection: settings.currentSection

    Component.onCompleted: settings.start()
    Component.onDestruction: settings.close()
    Connections {
        target: screen.settings
        function onLeaveRequested() { if (screen.router) screen.router.pop() }
    }
    // The router's back (Escape, Alt+Left): blocked while edits would be lost, then asked about.
    function interceptBack() {
        if (settings.allowLeave || !settings.dirty)
            return false
        settings.leave()
        return true
    }

    background: Rectangle { color: AppTheme.colors.background }
    header: Column {
        ToolBar {
            width: parent.width
            implicitHeight: AppTheme.appBarHeight
            background: Rectangle { color: AppTheme.colors.surface }
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "serverSettingsBack"
                    contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                    onClicked: screen.settings.leave()
                }
                Label {
                    objectName: "serverSettingsTitle"
                    Layout.fillWidth: true
                    text: screen.t.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.typeTitleSmall
                    color: AppTheme.colors.onSurface
                }
                BusyToolButton {
                    objectName: "serverSettingsRefresh"
                    busy: screen.settings.loading
                    enabled: !screen.settings.loading && !screen.settings.saving
                    tip: screen.t.retry
                    onClicked: screen.settings.refresh()
                }
            }
        }
        Rectangle {
            width: parent.width
            visible: screen.ready
            height: visible ? searchField.implicitHeight + 2 * AppTheme.spaceS : 0
            color: AppTheme.colors.surface
            AdminSearchField {
                id: searchField
                objectName: "serverSettingsSearch"
                anchors.fill: parent
                anchors.margins: AppTheme.spaceS
                hint: screen.t.searchHint
                clearTip: screen.t.cancel
                text: screen.settings.searchText
                onChanged: function(value) { screen.settings.searchText = value }
            }
        }
    }

    footer: Rectangle {
        objectName: "serverSettingsSaveBar"
        visible: screen.ready
        implicitHeight: visible ? saveRow.implicitHeight + 2 * AppTheme.spaceS : 0
        color: AppTheme.colors.surface
        Rectangle { width: parent.width; height: 1; color: AppTheme.colors.outlineVariant }
        RowLayout {
            id: saveRow
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spaceL
            anchors.rightMargin: AppTheme.spaceL
            spacing: AppTheme.spaceS
            Rectangle {
                visible: screen.settings.dirty
                width: AppTheme.spaceS
                height: AppTheme.spaceS
                radius: width / 2
                color: AppTheme.colors.primary
            }
            Label {
                objectName: "serverSettingsUnsaved"
                visible: screen.settings.dirty
                Layout.fillWidth: true
                text: screen.t.unsaved
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.colors.onSurface
            }
            Item { Layout.fillWidth: !screen.settings.dirty }
            AppButton {
                objectName: "serverSettingsUndo"
                kind: "text"
                text: screen.t.undo
                enabled: screen.settings.dirty && !screen.settings.saving
                onClicked: screen.settings.undoChanges()
            }
            BusyButton {
                objectName: "serverSettingsSave"
                kind: "filled"
                text: screen.t.save
                glyph: MaterialIcons.check
                busy: screen.settings.saving
                enabled: !screen.settings.loading && !screen.settings.saving
                onClicked: screen.settings.save()
            }
        }
    }

    // Body by state: no access, loading, the content, or the failure view.
    Label {
        objectName: "serverSettingsOnlyRoot"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * AppTheme.spaceXxl)
        visible: !screen.settings.canManage
        text: screen.t.onlyRoot
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.colors.onSurface
    }
    BusyIndicator {
        objectName: "serverSettingsLoading"
        anchors.centerIn: parent
        visible: screen.settings.canManage && screen.settings.loading
        running: visible
    }
    ColumnLayout {
        objectName: "serverSettingsFailure"
        anchors.centerIn: parent
        visible: screen.settings.canManage && !screen.settings.loading && !screen.settings.infoLoaded
        spacing: AppTheme.spaceL
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: screen.t.loadFailed
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "serverSettingsRetry"
            Layout.alignment: Qt.AlignHCenter
            kind: "filled"
            text: screen.t.retry
            leadingIcon: MaterialIcons.refresh
            onClicked: screen.settings.retry()
        }
    }

    Item {
        id: content
        anchors.fill: parent
        visible: screen.ready && !screen.settings.loading
        readonly property bool wide: screen.settings.useWideLayout(width)

        ListView {
            id: rail
            objectName: "serverSettingsRail"
            visible: content.wide
            width: 240
            height: parent.height
            model: screen.settings.sections
            clip: true
            delegate: ItemDelegate {
                id: railEntry
                required property var modelData
                objectName: "serverSettingsRail_" + modelData.name
                width: rail.width
                highlighted: modelData.name === screen.settings.currentSection && !screen.settings.searching
                contentItem: RowLayout {
                    spacing: AppTheme.spaceM
                    IconGlyph { text: MaterialIcons[railEntry.modelData.icon] ?? MaterialIcons.settings; color: AppTheme.colors.onSurfaceVariant }
                    Label { Layout.fillWidth: true; text: railEntry.modelData.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: AppTheme.colors.onSurface }
                }
                onClicked: screen.pickSection(modelData.name)
            }
        }
        Rectangle {
            id: divider
            visible: content.wide
            x: rail.width
            width: 1
            height: parent.height
            color: AppTheme.colors.outlineVariant
        }
        ComboBox {
            id: picker
            objectName: "serverSettingsPicker"
            visible: !content.wide
            x: AppTheme.spaceS
            y: AppTheme.spaceS
            width: parent.width - 2 * AppTheme.spaceS
            model: screen.settings.sections
            textRole: "title"
            currentIndex: screen.settings.currentSectionIndex
            onActivated: function(index) { screen.pickSection(screen.settings.sectionNameAt(index)) }
        }

        Item {
            id: area
            x: content.wide ? rail.width + divider.width : 0
            y: content.wide ? 0 : picker.height + 2 * AppTheme.spaceS
            width: parent.width - x
            height: parent.height - y
            clip: true

            Flickable {
                id: flick
                objectName: "serverSettingsFlick"
                width: Math.min(parent.width, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                height: parent.height
                contentHeight: column.implicitHeight + 2 * AppTheme.spaceL
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }

                ColumnLayout {
                    id: column
                    x: AppTheme.spaceL
                    y: AppTheme.spaceL
                    width: flick.width - 2 * AppTheme.spaceL
                    spacing: AppTheme.spaceM

                    // The section's header and its card of rows.
                    RowLayout {
                        visible: !screen.settings.searching
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceM
                        IconGlyph { text: MaterialIcons[screen.settings.sectionHeader.icon] ?? MaterialIcons.settings; size: AppTheme.iconL; color: AppTheme.colors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceXxs
                            Label {
                                objectName: "serverSettingsSectionTitle"
                                Layout.fillWidth: true
                                text: screen.settings.sectionHeader.title
                                textFormat: Text.PlainText
                                font.weight: Font.Bold
                                font.pixelSize: AppTheme.typeSubtitle
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: screen.settings.sectionHeader.description
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                    Rectangle {
                        id: card
                        objectName: "serverSettingsCard"
                        visible: !screen.settings.searching && screen.settings.lineCount > 0
                        Layout.fillWidth: true
                        implicitHeight: cardColumn.implicitHeight + 2 * AppTheme.spaceL
                        radius: AppTheme.cardRadius
                        color: AppTheme.current.cardColor
                        onWidthChanged: screen.settings.cardWidth = Math.max(0, width - 2 * AppTheme.spaceL)
                        Component.onCompleted: screen.settings.cardWidth = Math.max(0, width - 2 * AppTheme.spaceL)
                        ColumnLayout {
                            id: cardColumn
                            x: AppTheme.spaceL
                            y: AppTheme.spaceL
                            width: card.width - 2 * AppTheme.spaceL
                            spacing: AppTheme.spaceL
                            Repeater {
                                model: screen.settings.searching ? null : screen.settings.lines
                                delegate: RowLayout {
                                    id: line
                                    required property var rows
                                    required property string lineId
                                    objectName: "settingLine_" + lineId
                                    Layout.fillWidth: true
                                    spacing: AppTheme.spaceL
                                    Repeater {
                                        model: line.rows
                                        delegate: ServerSettingEditor {
                                            required property var modelData
                                            row: modelData
                                            settings: screen.settings
                                            Layout.fillWidth: true
                                            Layout.preferredWidth: 1
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The search results: one card per row with its section's pill.
                    Repeater {
                        model: screen.settings.searching ? screen.settings.lines : null
                        delegate: Rectangle {
                            id: result
                            required property var rows
                            Layout.fillWidth: true
                            implicitHeight: resultColumn.implicitHeight + 2 * AppTheme.spaceL
                            radius: AppTheme.cardRadius
                            color: AppTheme.current.cardColor
                            ColumnLayout {
                                id: resultColumn
                                x: AppTheme.spaceL
                                y: AppTheme.spaceL
                                width: parent.width - 2 * AppTheme.spaceL
                                spacing: AppTheme.spaceS
                                LabelChip { label: result.rows[0].sectionTitle; icon: "" }
                                ServerSettingEditor {
                                    Layout.fillWidth: true
                                    row: result.rows[0]
                                    settings: screen.settings
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "serverSettingsNoResults"
                anchors.centerIn: parent
                visible: screen.settings.searching && screen.settings.lineCount === 0
                spacing: AppTheme.spaceM
                IconGlyph { Layout.alignment: Qt.AlignHCenter; text: MaterialIcons.searchOff; size: AppTheme.iconXxl; color: AppTheme.colors.onSurfaceVariant }
                Label { text: screen.t.noResults; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
            }

            // A change of section or between a section and the results fades and slides in.
            ParallelAnimation {
                id: entering
                NumberAnimation { target: flick; property: "opacity"; from: 0; to: 1; duration: AppTheme.animationsEnabled ? 280 : 0; easing.type: Easing.OutCubic }
                NumberAnimation { target: flick; property: "anchors.horizontalCenterOffset"; from: area.width * 0.04; to: 0; duration: AppTheme.animationsEnabled ? 280 : 0; easing.type: Easing.OutCubic }
            }
        }
    }

    readonly property string viewKey: settings.searching ? "search" : settings.currentSection
    onViewKeyChanged: {
        if (AppTheme.animationsEnabled)
            entering.restart()
    }

    function pickSection(name) {
        screen.forceActiveFocus()
        scrollPositions["server-settings-" + screen.shownSection] = flick.contentY
        settings.selectSection(name)
        screen.shownSection = name
        flick.contentY = scrollPositions["server-settings-" + name] ?? 0
    }
}
