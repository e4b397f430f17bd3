import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.services.forums
import Pellmar.services.tickets
import Pellmar.views
import Pellmar.screens.admin

// The admin console: a header card and one tile per administration area; the review and the
// ticket tiles carry their counts.
Item {
    id: screen
    objectName: "adminConsoleHome"
    property AppRouter router
    property var args: ({})
    property string location
    property AdminConsoleState console: AdminConsoleState { router: screen.router }
    readonly property var t: console.texts

    Component.onCompleted: Qt.callLater(() => screen.console.start())
    Component.onDestruction: console.close()

    ConstrainedPageScaffold {
        objectName: "adminNoAccessPage"
        anchors.fill: parent
        visible: !screen.console.admin
        title: screen.t.title
        maxContentWidth: 640
        AdminNoAccess { anchors.fill: parent; message: screen.t.noAccess }
    }

    ConstrainedPageScaffold {
        id: page
        objectName: "adminConsolePage"
        anchors.fill: parent
        visible: screen.console.admin
        title: screen.t.title
        maxContentWidth: 960
        actions: [
            BusyToolButton {
                objectName: "adminConsoleRefresh"
                busy: ForumPendingService.loading
                tip: screen.t.retry
                onClicked: screen.console.refreshWithMessage()
            }
        ]

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: column.implicitHeight + 2 * AppTheme.spaceL
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            readonly property bool wide: screen.console.useWideLayout(width)

            ColumnLayout {
                id: column
                x: AppTheme.spaceL
                y: AppTheme.spaceL
                width: flick.width - 2 * AppTheme.spaceL
                spacing: AppTheme.spaceL
                SectionHeaderCard {
                    Layout.fillWidth: true
                    icon: MaterialIcons.adminPanelSettings
                    title: screen.t.headerTitle
                    subtitle: screen.t.headerSubtitle
                }
                GridLayout {
                    objectName: "adminTiles"
                    Layout.fillWidth: true
                    columns: flick.wide ? 2 : 1
                    columnSpacing: AppTheme.spaceL
                    rowSpacing: AppTheme.spaceL
                    Repeater {
                        model: screen.console.tiles
                        delegate: AdminTile {
                            required property var modelData
                            objectName: "adminTile_" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            glyph: MaterialIcons[modelData.icon] ?? MaterialIcons.settings
                            title: modelData.title
                            subtitle: modelData.subtitle
                            showsBadge: modelData.badge !== ""
                            count: modelData.badge === "forums" ? ForumPendingService.count
                                   : modelData.badge === "tickets" ? TicketInboxService.pendingCount : 0
                            onClicked: {
                                if (!screen.console.open(modelData.key))
                                    filesPage.open()
                            }
                        }
                    }
                }
            }
        }
    }

    // The server file page opens over the console, without a route of its own.
    Popup {
        id: filesPage
        objectName: "adminFilesPage"
        parent: Overlay.overlay
        // Below the window's own title bar, which stays usable.
        y: AppTheme.titleBarHeight
        width: parent ? parent.width : 0
        height: parent ? parent.height - AppTheme.titleBarHeight : 0
        modal: false
        // Focused, or Escape (its default way out) never reaches it.
        focus: true
        padding: 0
        background: Rectangle { color: AppTheme.colors.background }
        // Built on each opening, so the page loads afresh and its state goes with it.
        contentItem: Loader {
            active: filesPage.visible
            sourceComponent: AdminFileManagementScreen {
                canGoBack: true
                onBackRequested: filesPage.close()
            }
        }
    }
}
