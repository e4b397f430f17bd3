import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.stickers
import Pellmar.screens.stickers

// "/stickers/mine": the packs the user made, a new one through the create dialog, and each one's
// editor pushed over the list; the list loads again when the editor goes.
Page {
    id: screen
    objectName: "myStickerPacksScreen"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias packsState: ctl

    MyStickerPacksState {
        id: ctl
        objectName: "myStickerPacksState"
    }
    Component.onCompleted: ctl.load()
    Component.onDestruction: ctl.dispose()

    function openEditor(row) {
        const editor = pages.push(editorComponent, { pack: ctl.packRecord(row) },
                                  AppTheme.animationsEnabled ? StackView.PushTransition : StackView.Immediate)
        editor.closeRequested.connect(() => {
            pages.pop(null, AppTheme.animationsEnabled ? StackView.PopTransition : StackView.Immediate)
            ctl.load()
        })
    }

    StackView {
        id: pages
        objectName: "myStickerPacksPages"
        anchors.fill: parent
        initialItem: listPage
    }

    Component {
        id: editorComponent
        StickerPackEditor {}
    }

    Component {
        id: listPage
        Page {
            objectName: "myStickerPacksList"
            background: Rectangle { color: AppTheme.colors.background }
            header: ToolBar {
                background: Rectangle { color: AppTheme.colors.surface }
                RowLayout {
                    anchors.fill: parent
                    PageBackButton {
                        visible: screen.router !== null
                        onClicked: screen.router.canPop ? screen.router.pop() : screen.router.go("/account")
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: AppTheme.spaceS
                        text: ctl.texts.myPacksTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.typeTitleSmall
                        color: AppTheme.colors.onSurface
                    }
                }
            }

            BusyIndicator {
                objectName: "myPacksLoading"
                anchors.centerIn: parent
                visible: ctl.loading
                running: visible
            }
            ErrorStateView {
                objectName: "myPacksError"
                anchors.fill: parent
                visible: !ctl.loading && ctl.failed
                message: ctl.texts.loadFailed
                retryLabel: ctl.texts.retry
                onRetry: ctl.load()
            }
            ColumnLayout {
                objectName: "myPacksEmpty"
                anchors.centerIn: parent
                visible: !ctl.loading && !ctl.failed && ctl.packs.count === 0
                spacing: AppTheme.spaceM
                IconGlyph {
                    Layout.alignment: Qt.AlignHCenter
                    text: MaterialIcons.insertEmoticon
                    size: AppTheme.icon4xl
                    color: AppTheme.colors.outline
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: ctl.texts.noPacks
                    textFormat: Text.PlainText
                }
                AppButton {
                    objectName: "myPacksEmptyCreate"
                    Layout.alignment: Qt.AlignHCenter
                    kind: "text"
                    leadingIcon: MaterialIcons.add
                    text: ctl.texts.createPack
                    onClicked: createDialog.open()
                }
            }
            PullToRefreshView {
                anchors.fill: parent
                visible: !ctl.loading && !ctl.failed && ctl.packs.count > 0
                list: packList
                refreshing: ctl.loading
                onRefresh: ctl.load()
                ListView {
                    id: packList
                    objectName: "myPacksList"
                    anchors.fill: parent
                    clip: true
                    bottomMargin: 88
                    model: ctl.packs
                    ScrollBar.vertical: ScrollBar {}
                    delegate: ItemDelegate {
                        id: packRow
                        required property int index
                        required property string packId
                        required property string name
                        required property string prefix
                        required property string iconHash
                        required property int stickerCount
                        objectName: "myPack-" + packId
                        width: ListView.view.width
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceM
                            Item {
                                implicitWidth: 44
                                implicitHeight: 44
                                StickerTile {
                                    anchors.fill: parent
                                    visible: packRow.iconHash !== ""
                                    fileHash: packRow.iconHash
                                    fileType: "unknown"
                                }
                                IconGlyph {
                                    anchors.centerIn: parent
                                    visible: packRow.iconHash === ""
                                    text: MaterialIcons.insertEmoticon
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: AppTheme.spaceXxs
                                Label {
                                    Layout.fillWidth: true
                                    text: packRow.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "myPackSubtitle"
                                    Layout.fillWidth: true
                                    text: ctl.subtitle(packRow.stickerCount, packRow.prefix)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.typeCaption
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            IconGlyph { text: MaterialIcons.chevronRight; color: AppTheme.colors.onSurfaceVariant }
                        }
                        onClicked: screen.openEditor(index)
                    }
                }
            }

            RoundButton {
                objectName: "createPackButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: AppTheme.spaceXxl
                highlighted: true
                padding: AppTheme.spaceL
                radius: AppTheme.radiusL
                contentItem: RowLayout {
                    spacing: AppTheme.spaceS
                    IconGlyph { text: MaterialIcons.add; color: AppTheme.colors.onPrimary }
                    Label { text: ctl.texts.createPack; textFormat: Text.PlainText; color: AppTheme.colors.onPrimary }
                }
                onClicked: createDialog.open()
            }
        }
    }

    CreateStickerPackDialog {
        id: createDialog
        parent: Overlay.overlay
        texts: ctl.texts
        onCreated: (name, prefix, description) => ctl.create(name, prefix, description)
    }
}
