import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.chat

// One room's settings and tools: pin, notify level, alias and description, the searches and the
// history export. Closes with the message a search found, else with nothing.
Page {
    id: page
    objectName: "chatInfoPage"
    property string roomKey
    property string roomName
    property bool roomPinned: false
    property var router: null
    readonly property alias infoState: info
    signal closeRequested(var result)
    background: null

    ChatInfoState {
        id: info
        objectName: "chatInfoState"
        roomKey: page.roomKey
        roomName: page.roomName
        roomPinned: page.roomPinned
    }
    Component.onDestruction: info.dispose()

    Connections {
        target: info
        function onEditSaved() { editSheet.close() }
        function onExportFormatRequested() { exportSheet.open() }
    }

    header: ToolBar {
        objectName: "chatInfoHeader"
        background: Rectangle { color: AppTheme.colors.primaryContainer }
        implicitHeight: headerColumn.implicitHeight
        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs
                ToolButton {
                    objectName: "chatInfoBack"
                    contentItem: IconGlyph { text: MaterialIcons.arrowBack; color: AppTheme.colors.onPrimaryContainer }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: info.texts.back
                    onClicked: page.closeRequested(undefined)
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "chatInfoProfile"
                    visible: info.peerUid > 0
                    contentItem: IconGlyph { text: MaterialIcons.person; color: AppTheme.colors.onPrimaryContainer }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: info.title
                    // The profile is a page of the router, below this one: this page makes way.
                    onClicked: {
                        const router = page.router
                        const uid = info.peerUid
                        page.closeRequested(undefined)
                        if (router)
                            router.push("/user/" + uid)
                    }
                }
                ToolButton {
                    objectName: "chatInfoEdit"
                    contentItem: IconGlyph { text: MaterialIcons.edit; color: AppTheme.colors.onPrimaryContainer }
                    ToolTip.visible: hovered
                    Accessible.name: ToolTip.text
                    ToolTip.text: info.texts.editChat
                    onClicked: editSheet.open()
                }
            }
            Label {
                objectName: "chatInfoTitle"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceL
                Layout.rightMargin: AppTheme.spaceL
                Layout.bottomMargin: AppTheme.spaceL
                text: info.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitle
                font.weight: Font.Medium
                color: AppTheme.colors.onPrimaryContainer
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 0

            ItemDelegate {
                objectName: "chatInfoDescription"
                Layout.fillWidth: true
                contentItem: Label {
                    text: info.description !== "" ? info.description : info.texts.noDescription
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: info.description !== "" ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                }
                onClicked: editSheet.open()
            }

            InfoRow {
                objectName: "pinRow"
                glyph: MaterialIcons.pushPin
                title: info.texts.pinChat
                subtitle: info.texts.pinChatSubtitle
                trailing: Switch {
                    objectName: "pinSwitch"
                    checked: info.isPinned
                    onToggled: info.setPinned(checked)
                }
                onClicked: info.setPinned(!info.isPinned)
            }
            InfoRow {
                objectName: "groupManagementRow"
                visible: info.isGroup
                glyph: MaterialIcons.group
                title: info.texts.groupManagement
                chevron: true
                onClicked: managementPage.show(screens.component("GroupManagement"),
                                               { gid: info.groupId, groupName: page.roomName, router: page.router })
            }
            InfoRow {
                objectName: "levelRow"
                glyph: MaterialIcons.notifications
                title: info.texts.notificationLevel
                subtitle: info.levelLabel
                chevron: true
                onClicked: levelSheet.open()
            }
            InfoRow {
                objectName: "searchRow"
                glyph: MaterialIcons.search
                title: info.texts.searchMessages
                subtitle: info.texts.searchMessagesSubtitle
                chevron: true
                onClicked: searchPage.show(chatSearch, { roomKey: info.roomKey })
            }
            InfoRow {
                objectName: "searchAllRow"
                glyph: MaterialIcons.forum
                title: info.texts.searchAll
                chevron: true
                onClicked: searchPage.show(globalSearch, {})
            }
            InfoRow {
                objectName: "exportRow"
                glyph: MaterialIcons.fileDownload
                title: info.texts["export"]
                chevron: true
                onClicked: info.exportHistory()
            }
        }
    }

    // The pages this one opens: a room search's hit closes this page with it.
    SidePage {
        id: searchPage
        onFinished: result => {
            if (result && result.message)
                page.closeRequested(result.message)
        }
    }
    Component { id: chatSearch; ChatSearchPage {} }
    Component { id: globalSearch; GlobalMessageSearchPage {} }
    // The group's management page; a member's profile it opens is a route below both pages.
    RoutedScreens { id: screens }
    SidePage {
        id: managementPage
        onFinished: result => {
            if (!result || !result.route)
                return
            const router = page.router
            page.closeRequested(undefined)
            if (router)
                router.push(result.route)
        }
    }
    SidePage { id: notBuiltPage }
    Component {
        id: notBuilt
        PlaceholderScreen {
            signal closeRequested(var result)
            canGoBack: true
            onBackRequested: closeRequested(undefined)
        }
    }
    function showNotBuilt(name) { notBuiltPage.show(notBuilt, { screenName: name, location: name }) }

    AppBottomSheet {
        id: levelSheet
        objectName: "levelSheet"
        parent: Overlay.overlay
        onFinished: result => {
            if (result !== undefined && result !== null)
                info.chooseLevel(result)
        }
        builder: Component {
            ColumnLayout {
                id: levelColumn
                signal closeRequested(var value)
                spacing: 0
                Label {
                    Layout.margins: AppTheme.spaceL
                    text: info.texts.notificationLevel
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Bold
                }
                Repeater {
                    model: [
                        { level: 0, icon: MaterialIcons.notifications, title: info.texts.allMessages, subtitle: info.texts.allMessagesSubtitle },
                        { level: 1, icon: MaterialIcons.alternateEmail, title: info.texts.mentionsOnly, subtitle: info.texts.mentionsOnlySubtitle },
                        { level: 2, icon: MaterialIcons.notificationsOff, title: info.texts.mute, subtitle: info.texts.muteSubtitle }
                    ]
                    delegate: InfoRow {
                        required property var modelData
                        objectName: "level_" + modelData.level
                        Layout.fillWidth: true
                        glyph: modelData.icon
                        title: modelData.title
                        subtitle: modelData.subtitle
                        highlighted: info.notifyLevel === modelData.level
                        onClicked: levelColumn.closeRequested(modelData.level)
                    }
                }
            }
        }
    }

    AppBottomSheet {
        id: editSheet
        objectName: "editSheet"
        parent: Overlay.overlay
        builder: Component {
            ColumnLayout {
                signal closeRequested(var value)
                spacing: AppTheme.spaceM
                Label {
                    Layout.margins: AppTheme.spaceL
                    Layout.bottomMargin: 0
                    text: info.texts.editChat
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeSubtitle
                    font.weight: Font.Medium
                }
                TextField {
                    id: aliasField
                    objectName: "aliasField"
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    placeholderText: info.texts.aliasHint
                    text: info.alias
                    Accessible.name: info.texts.alias
                }
                TextArea {
                    id: descriptionField
                    objectName: "descriptionField"
                    Layout.fillWidth: true
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    Layout.minimumHeight: 3 * font.pixelSize * 1.5
                    Layout.maximumHeight: 5 * font.pixelSize * 1.5
                    wrapMode: TextEdit.Wrap
                    placeholderText: info.texts.descriptionHint
                    text: info.description
                    textFormat: TextEdit.PlainText
                    Accessible.name: info.texts.description
                }
                AppButton {
                    objectName: "saveEditButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.margins: AppTheme.spaceL
                    kind: "filled"
                    leadingIcon: MaterialIcons.check
                    text: info.texts.save
                    enabled: !info.saving
                    onClicked: info.saveEdit(aliasField.text, descriptionField.text)
                }
            }
        }
    }

    AppBottomSheet {
        id: exportSheet
        objectName: "exportSheet"
        parent: Overlay.overlay
        onFinished: result => {
            if (result)
                info.exportAs(result)
        }
        builder: Component {
            ColumnLayout {
                id: exportColumn
                signal closeRequested(var value)
                spacing: 0
                InfoRow {
                    objectName: "exportJson"
                    Layout.fillWidth: true
                    glyph: MaterialIcons.fileDownload
                    title: info.texts.exportJson
                    onClicked: exportColumn.closeRequested("json")
                }
                InfoRow {
                    objectName: "exportCsv"
                    Layout.fillWidth: true
                    glyph: MaterialIcons.fileDownload
                    title: info.texts.exportCsv
                    onClicked: exportColumn.closeRequested("csv")
                }
            }
        }
    }
}
