import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.stickers

// The sticker panel: "Recent" and "Packs" as swipeable pages under their tab bar (the packs alone
// with `showRecentTab` off), a strip of the owned packs and the selected one's stickers.
// A choice is handed to the host through `picked`; the host puts the code into its text.
Item {
    id: picker
    objectName: "stickerPicker"
    property bool showRecentTab: true
    property bool compact: false
    readonly property alias pickerState: ctl
    /// prefix and slug make the code ":" + prefix + "+" + slug + ":".
    signal picked(string packPrefix, string slug, string packId, string stickerId)
    /// The empty packs view's way to the market; the host opens "/stickers".
    signal browseMarketRequested()

    implicitWidth: 360
    implicitHeight: 300

    StickerPickerState {
        id: ctl
        onPicked: (packPrefix, slug, packId, stickerId) => picker.picked(packPrefix, slug, packId, stickerId)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StickerPickerTabs {
            id: tabs
            Layout.fillWidth: true
            shown: picker.showRecentTab
            compact: picker.compact
            currentIndex: pages.currentIndex
        }

        SwipeView {
            id: pages
            objectName: "stickerPickerPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: picker.showRecentTab
            clip: true
            currentIndex: tabs.currentIndex
            Binding {
                target: pages.contentItem
                property: "highlightMoveDuration"
                value: AppTheme.animationsEnabled ? 250 : 0
            }

            Loader {
                active: picker.showRecentTab
                sourceComponent: recentView
            }
            Loader {
                active: picker.showRecentTab
                sourceComponent: packsView
            }
        }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: !picker.showRecentTab
            visible: active
            sourceComponent: packsView
        }
    }

    component CentredNote: ColumnLayout {
        property string glyph
        property string note
        spacing: AppTheme.spaceS
        IconGlyph {
            Layout.alignment: Qt.AlignHCenter
            text: parent.glyph
            size: 40
            color: AppTheme.colors.onSurfaceVariant
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: parent.note
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurfaceVariant
        }
    }

    component RetryButton: AppButton {
        kind: "text"
        leadingIcon: MaterialIcons.refresh
        text: ctl.texts.loadFailed
    }

    Component {
        id: recentView
        Item {
            objectName: "stickerRecentView"
            CentredNote {
                objectName: "stickerRecentEmpty"
                anchors.centerIn: parent
                visible: ctl.recent.count === 0
                glyph: MaterialIcons.history
                note: ctl.texts.recentEmpty
            }
            StickerGrid {
                objectName: "stickerRecentGrid"
                anchors.fill: parent
                visible: ctl.recent.count > 0
                model: ctl.recent
                onCellTapped: index => ctl.pickRecent(index)
            }
        }
    }

    Component {
        id: packsView
        Item {
            objectName: "stickerPacksView"
            BusyIndicator {
                objectName: "stickerPacksLoading"
                anchors.centerIn: parent
                visible: ctl.packsStatus === "loading"
                running: visible
            }
            RetryButton {
                objectName: "stickerPacksRetry"
                anchors.centerIn: parent
                visible: ctl.packsStatus === "failed"
                onClicked: ctl.retryPacks()
            }
            ColumnLayout {
                objectName: "stickerPacksEmpty"
                anchors.centerIn: parent
                visible: ctl.packsStatus === "ready" && ctl.packs.count === 0
                spacing: 0
                CentredNote {
                    Layout.alignment: Qt.AlignHCenter
                    glyph: MaterialIcons.insertEmoticon
                    note: ctl.texts.packsEmpty
                }
                Item { implicitHeight: AppTheme.spaceM }
                AppButton {
                    objectName: "stickerBrowseMarket"
                    Layout.alignment: Qt.AlignHCenter
                    kind: "text"
                    leadingIcon: MaterialIcons.search
                    text: ctl.texts.browseMarket
                    onClicked: picker.browseMarketRequested()
                }
            }
            ColumnLayout {
                anchors.fill: parent
                visible: ctl.packsStatus === "ready" && ctl.packs.count > 0
                spacing: 0
                ListView {
                    id: strip
                    objectName: "stickerPackStrip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: picker.compact ? 48 : 56
                    orientation: ListView.Horizontal
                    leftMargin: AppTheme.spaceM
                    rightMargin: AppTheme.spaceM
                    spacing: AppTheme.spaceS
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: ctl.packs
                    delegate: ItemDelegate {
                        id: chip
                        required property int index
                        required property string key
                        required property string name
                        required property string chipIconHash
                        objectName: key
                        readonly property bool selected: index === ctl.selectedPack
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        width: Math.min(160, implicitWidth)
                        height: Math.min(36, strip.height - AppTheme.spaceS)
                        leftPadding: AppTheme.spaceS
                        rightPadding: AppTheme.spaceM
                        topPadding: 0
                        bottomPadding: 0
                        background: Rectangle {
                            radius: AppTheme.radiusS
                            color: chip.selected ? AppTheme.colors.secondaryContainer : "transparent"
                            border.color: chip.selected ? "transparent" : AppTheme.colors.outlineVariant
                        }
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceXs
                            Item {
                                implicitWidth: 20
                                implicitHeight: 20
                                StickerTile {
                                    anchors.fill: parent
                                    visible: chip.chipIconHash !== ""
                                    fileHash: chip.chipIconHash
                                    fileType: "unknown"
                                    onTapped: ctl.selectedPack = chip.index
                                }
                                IconGlyph {
                                    objectName: "stickerPackDefaultIcon"
                                    anchors.centerIn: parent
                                    visible: chip.chipIconHash === ""
                                    text: MaterialIcons.insertEmoticon
                                    size: 20
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: chip.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        onClicked: ctl.selectedPack = index
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: AppTheme.colors.outlineVariant
                }
                StickerGrid {
                    objectName: "stickerPackGrid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    filled: true
                    model: ctl.stickers
                    onCellTapped: index => ctl.pickSticker(index)
                }
            }
        }
    }
}
