import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.groups

// "/group/search": a group by its id, or groups by name; a row opens the group's profile.
Page {
    id: screen
    objectName: "groupSearchScreen"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias searchState: ctl
    background: Rectangle { color: AppTheme.colors.background }

    GroupSearchState { id: ctl; objectName: "groupSearchState" }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "groupSearchBack"
                visible: !!screen.router && screen.router.canPop
                contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.back
                onClicked: screen.router.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceS
                text: ctl.texts.title
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TextField {
            id: field
            objectName: "groupSearchField"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceL
            Accessible.name: placeholderText
            placeholderText: ctl.texts.hint
            leftPadding: 40
            rightPadding: 44
            onAccepted: ctl.searchGroup(text)
            background: Rectangle {
                radius: AppTheme.radiusXxl
                color: "transparent"
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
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
                objectName: "groupSearchGo"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: IconGlyph { text: MaterialIcons.send; size: AppTheme.iconXs; color: AppTheme.colors.primary }
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: ctl.texts.hint
                onClicked: ctl.searchGroup(field.text)
            }
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: ctl.searching
            indeterminate: true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                visible: ctl.searching
                running: visible
            }
            EmptyStateView {
                objectName: "groupSearchEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: !ctl.searching && ctl.results.count === 0
                icon: MaterialIcons.search
                title: ctl.hasSearched ? ctl.texts.noResults : ctl.texts.start
            }
            // Pulling the results down searches again.
            PullToRefreshView {
                anchors.fill: parent
                visible: !ctl.searching && ctl.results.count > 0
                list: list
                refreshing: ctl.searching
                onRefresh: ctl.searchGroup(field.text)
                ListView {
                    id: list
                    objectName: "groupSearchResults"
                    anchors.fill: parent
                    clip: true
                    topMargin: AppTheme.spaceS
                    bottomMargin: AppTheme.spaceS
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: ctl.results
                    delegate: ItemDelegate {
                        id: row
                        required property var model
                        required property int index
                        objectName: "groupSearchRow_" + index
                        width: ListView.view.width
                        leftPadding: AppTheme.spaceL
                        rightPadding: AppTheme.spaceL
                        topPadding: AppTheme.spaceS
                        bottomPadding: AppTheme.spaceS
                        onClicked: if (screen.router) screen.router.push(ctl.routeOf(row.index), ctl.extraOf(row.index))
                        // Rows are parted by a line that starts under the names.
                        Rectangle {
                            visible: row.index > 0
                            x: 76
                            width: parent.width - x
                            height: 1
                            color: Qt.alpha(AppTheme.colors.outline, 0.4)
                        }
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceL
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                implicitWidth: 48
                                implicitHeight: 48
                                radius: 24
                                color: AppTheme.colors.primaryContainer
                                clip: true
                                UserAvatar {
                                    anchors.centerIn: parent
                                    url: row.model.avatarUrl
                                    avatarRadius: 24
                                    icon: MaterialIcons.group
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceXxs
                                Label {
                                    Layout.fillWidth: true
                                    text: row.model.groupname
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.weight: Font.DemiBold
                                    color: AppTheme.colors.onSurface
                                }
                                Label {
                                    objectName: "groupSearchBadge"
                                    text: row.model.badge
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.typeSmall
                                    leftPadding: AppTheme.spaceS
                                    rightPadding: AppTheme.spaceS
                                    topPadding: AppTheme.spaceXxs
                                    bottomPadding: AppTheme.spaceXxs
                                    color: AppTheme.colors.onSecondaryContainer
                                    background: Rectangle { radius: AppTheme.radiusS; color: AppTheme.colors.secondaryContainer }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    text: row.model.enterHint
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: AppTheme.colors.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    text: row.model.introduction
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
