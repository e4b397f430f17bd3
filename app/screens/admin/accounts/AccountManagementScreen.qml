import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.admin

// The administrators' list of accounts: the search over the loaded page, the count, Create
// account, one card per account with its menu, and the pager.
Item {
    id: screen
    objectName: "accountManagementScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property AccountManagementState accounts: AccountManagementState { router: screen.router }
    readonly property var t: accounts.texts

    Component.onCompleted: accounts.load(1)
    Component.onDestruction: accounts.close()

    function roleColor(role) {
        return role === "root" ? AppTheme.colors.error
             : role === "admin" ? AppTheme.colors.primary
             : role === "banned" ? AppTheme.colors.outline : AppTheme.colors.secondary
    }
    function roleLabel(role) {
        return role === "root" ? t.roleRoot : role === "admin" ? t.roleAdmin
             : role === "banned" ? t.roleBanned : t.roleUser
    }
    function openPunishments(uid, username) {
        const target = accounts.punishTarget(uid)
        if (target < 0)
            return
        // A sheet of its own for each opening: it loads that account's records and goes when closed.
        const sheet = punishSheet.createObject(Overlay.overlay, { "uid": target, "username": username })
        sheet.open()
    }
    function openRoleSheet(uid) {
        roleSheet.title = accounts.roleSheetTitle(uid)
        roleSheet.rows = accounts.roleRows(uid)
        roleSheet.uid = uid
        roleSheet.open()
    }

    ConstrainedPageScaffold {
        id: page
        anchors.fill: parent
        title: screen.t.title
        maxContentWidth: 960
        footer: ToolBar {
            objectName: "accountPager"
            visible: screen.accounts.admin && screen.accounts.showsPager
            background: Rectangle { color: AppTheme.colors.surface }
            RowLayout {
                anchors.centerIn: parent
                spacing: AppTheme.spaceM
                ToolButton {
                    objectName: "accountPagerPrevious"
                    enabled: screen.accounts.canGoBack
                    contentItem: IconGlyph { text: MaterialIcons.chevronLeft }
                    onClicked: screen.accounts.previousPage()
                }
                Label { objectName: "accountPagerText"; text: screen.accounts.pagerText; textFormat: Text.PlainText }
                ToolButton {
                    objectName: "accountPagerNext"
                    enabled: screen.accounts.canGoOn
                    contentItem: IconGlyph { text: MaterialIcons.chevronRight }
                    onClicked: screen.accounts.nextPage()
                }
            }
        }

        AdminNoAccess {
            anchors.fill: parent
            visible: !screen.accounts.admin
            message: screen.t.noAccess
        }
        BusyIndicator {
            objectName: "accountsLoading"
            anchors.centerIn: parent
            visible: screen.accounts.admin && screen.accounts.loading
            running: visible
        }
        ErrorRetryView {
            objectName: "accountsError"
            anchors.fill: parent
            visible: screen.accounts.admin && !screen.accounts.loading && screen.accounts.error !== ""
            message: screen.t.loadFailed
            retryLabel: screen.t.retry
            onRetry: screen.accounts.reload()
        }
        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: AppTheme.spaceL
            visible: screen.accounts.admin && !screen.accounts.loading && screen.accounts.error === ""
            spacing: AppTheme.spaceM
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                Layout.rightMargin: AppTheme.spaceL
                spacing: AppTheme.spaceM
                AdminSearchField {
                    objectName: "accountSearch"
                    Layout.fillWidth: true
                    hint: screen.t.searchHint
                    clearTip: screen.t.cancel
                    text: screen.accounts.searchText
                    onChanged: value => screen.accounts.searchText = value
                }
                Label {
                    objectName: "accountCount"
                    text: screen.accounts.countText
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                BusyButton {
                    objectName: "accountCreate"
                    kind: "filled"
                    glyph: MaterialIcons.personAdd
                    busy: screen.accounts.creating
                    enabled: !screen.accounts.creating
                    text: screen.t.createButton
                    onClicked: createDialog.open()
                }
            }
            PullToRefreshView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                list: list.count > 0 ? list : null
                alwaysScrollable: list.count === 0
                onRefresh: screen.accounts.reload()
                EmptyMessageView {
                    objectName: "accountsEmpty"
                    anchors.fill: parent
                    visible: list.count === 0
                    icon: MaterialIcons.group
                    message: screen.accounts.emptyText
                }
                ListView {
                    id: list
                    objectName: "accountList"
                    anchors.fill: parent
                    model: screen.accounts.accounts
                    spacing: AppTheme.spaceS
                    bottomMargin: AppTheme.spaceL
                    clip: true
                    delegate: AccountCard {
                        id: card
                        width: list.width - 2 * AppTheme.spaceL
                        x: AppTheme.spaceL
                        wide: screen.width >= 600
                        roleText: screen.roleLabel(card.role)
                        roleColor: screen.roleColor(card.role)
                        createdLabel: screen.t.created.arg(card.created)
                        onMenuRequested: button => {
                            screen.menuUid = card.uid
                            screen.menuUsername = card.username
                            screen.menuRole = card.role
                            screen.menuActions = {
                                "edit": card.canEdit, "role": card.canChangeRole, "ban": card.canBan,
                                "punish": card.canPunish, "devices": card.canViewDevices, "delete": card.canDelete
                            }
                            menu.popup(button)
                        }
                    }
                }
            }
        }
    }

    // The account whose menu is open and the entries the viewer may use on it.
    property string menuUid
    property string menuUsername
    property string menuRole
    property var menuActions: ({})

    Menu {
        id: menu
        objectName: "accountMenu"
        MenuEntry { value: "edit"; glyph: MaterialIcons.edit; text: screen.t.menuEdit }
        MenuEntry { value: "role"; glyph: MaterialIcons.adminPanelSettings; text: screen.t.menuRole }
        MenuEntry {
            value: "ban"
            glyph: MaterialIcons.block
            text: screen.menuRole === "banned" ? screen.t.menuUnban : screen.t.menuBan
        }
        MenuEntry { value: "punish"; glyph: MaterialIcons.warning; text: screen.t.menuPunish }
        MenuEntry { value: "devices"; glyph: MaterialIcons.devices; text: screen.t.menuDevices }
        MenuEntry { value: "delete"; glyph: MaterialIcons.trash; text: screen.t.menuDelete; danger: true }
    }

    component MenuEntry: MenuItem {
        id: entry
        property string value
        property string glyph
        property bool danger: false
        objectName: "accountMenu_" + value
        visible: screen.menuActions[value] === true
        height: visible ? implicitHeight : 0
        contentItem: RowLayout {
            spacing: AppTheme.spaceM
            IconGlyph {
                text: entry.glyph
                size: AppTheme.iconXs
                color: entry.danger ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
            }
            Label {
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: entry.danger ? AppTheme.colors.error : AppTheme.colors.onSurface
            }
        }
        onTriggered: {
            switch (value) {
            case "edit": editDialog.uid = screen.menuUid; editDialog.open(); break
            case "role": screen.openRoleSheet(screen.menuUid); break
            case "ban": screen.accounts.toggleBan(screen.menuUid); break
            case "punish": screen.openPunishments(screen.menuUid, screen.menuUsername); break
            case "devices": screen.accounts.viewDevices(screen.menuUid); break
            case "delete": screen.accounts.confirmDelete(screen.menuUid); break
            }
        }
    }

    AccountFormDialog {
        id: createDialog
        parent: Overlay.overlay
        accounts: screen.accounts
        onSubmitted: form => screen.accounts.create(form)
    }
    AccountFormDialog {
        id: editDialog
        parent: Overlay.overlay
        accounts: screen.accounts
        uid: "-"
        onSubmitted: form => screen.accounts.edit(editDialog.uid, form)
    }

    AppBottomSheet {
        id: roleSheet
        objectName: "accountRoleSheet"
        property string uid
        property string title
        property var rows: []
        parent: Overlay.overlay
        builder: Component {
            SheetFrame {
                title: roleSheet.title
                body: Component {
                    ColumnLayout {
                        spacing: 0
                        Repeater {
                            model: roleSheet.rows
                            delegate: ItemDelegate {
                                required property var modelData
                                objectName: "accountRoleRow_" + modelData.role
                                Layout.fillWidth: true
                                contentItem: RowLayout {
                                    spacing: AppTheme.spaceM
                                    IconGlyph {
                                        text: modelData.current ? MaterialIcons.checkCircle : MaterialIcons.radioUnchecked
                                        color: modelData.current ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                                    }
                                    ColumnLayout {
                                        spacing: 0
                                        Label { text: modelData.label; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                                        Label {
                                            visible: modelData.current
                                            text: modelData.subtitle
                                            textFormat: Text.PlainText
                                            font.pixelSize: AppTheme.typeSmall
                                            color: AppTheme.colors.onSurfaceVariant
                                        }
                                    }
                                }
                                onClicked: {
                                    if (modelData.current)
                                        return
                                    const uid = roleSheet.uid
                                    roleSheet.close()
                                    screen.accounts.changeRole(uid, modelData.role)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: punishSheet
        AppBottomSheet {
            id: sheet
            objectName: "accountPunishSheet"
            property double uid: -1
            property string username
            builder: Component {
                UserPunishmentsSheet { uid: sheet.uid; username: sheet.username }
            }
            onFinished: sheet.destroy()
        }
    }
}
