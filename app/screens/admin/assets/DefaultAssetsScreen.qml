import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.admin

// The server's four default images, each with its preview and the upload of a new PNG.
Item {
    id: screen
    objectName: "defaultAssetsScreen"
    property AppRouter router
    property var args: ({})
    property string location
    property DefaultAssetsState assets: DefaultAssetsState { }
    readonly property var t: assets.texts

    Component.onCompleted: assets.load(false)
    Component.onDestruction: assets.close()

    ConstrainedPageScaffold {
        anchors.fill: parent
        title: screen.t.title
        maxContentWidth: 640
        actions: [
            BusyToolButton {
                objectName: "defaultAssetsRefresh"
                busy: screen.assets.loading
                tip: screen.t.retry
                onClicked: screen.assets.load(true)
            }
        ]

        AdminNoAccess {
            anchors.fill: parent
            visible: !screen.assets.canUse
            message: screen.t.noAccess
        }
        BusyIndicator {
            objectName: "defaultAssetsLoading"
            anchors.centerIn: parent
            visible: screen.assets.canUse && screen.assets.loading
            running: visible
        }
        ErrorRetryView {
            objectName: "defaultAssetsError"
            anchors.fill: parent
            visible: screen.assets.canUse && !screen.assets.loading && !screen.assets.infoLoaded
            message: screen.t.loadFailed
            retryLabel: screen.t.retry
            onRetry: screen.assets.load(true)
        }
        Flickable {
            id: flick
            anchors.fill: parent
            visible: screen.assets.canUse && !screen.assets.loading && screen.assets.infoLoaded
            contentHeight: column.implicitHeight + 2 * AppTheme.spaceL
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            ColumnLayout {
                id: column
                x: AppTheme.spaceL
                y: AppTheme.spaceL
                width: flick.width - 2 * AppTheme.spaceL
                spacing: AppTheme.spaceL
                SectionHeaderCard {
                    Layout.fillWidth: true
                    icon: MaterialIcons.image
                    title: screen.t.title
                    subtitle: screen.t.subtitle
                }
                Repeater {
                    model: screen.assets.assetSlots
                    delegate: Rectangle {
                        id: slotCard
                        required property var modelData
                        objectName: "defaultAssetSlot_" + modelData.slot
                        Layout.fillWidth: true
                        implicitHeight: slotColumn.implicitHeight + 2 * AppTheme.spaceL
                        radius: AppTheme.cardRadius
                        color: AppTheme.current.cardColor
                        ColumnLayout {
                            id: slotColumn
                            x: AppTheme.spaceL
                            y: AppTheme.spaceL
                            width: slotCard.width - 2 * AppTheme.spaceL
                            spacing: AppTheme.spaceS
                            RowLayout {
                                spacing: AppTheme.spaceS
                                IconGlyph { text: MaterialIcons[slotCard.modelData.icon] ?? MaterialIcons.image; color: AppTheme.colors.primary }
                                Label { text: slotCard.modelData.title; textFormat: Text.PlainText; font.weight: Font.Bold; color: AppTheme.colors.onSurface }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: slotCard.modelData.description
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: width * 9 / 16
                                radius: AppTheme.radiusM
                                color: AppTheme.colors.surfaceContainerHigh
                                clip: true
                                SizedNetworkImage {
                                    id: preview
                                    objectName: "defaultAssetPreview_" + slotCard.modelData.slot
                                    anchors.fill: parent
                                    visible: slotCard.modelData.preview !== ""
                                    url: slotCard.modelData.preview
                                    fit: Image.PreserveAspectCrop
                                }
                                Label {
                                    objectName: "defaultAssetUnavailable_" + slotCard.modelData.slot
                                    anchors.centerIn: parent
                                    visible: slotCard.modelData.preview === "" || preview.failed
                                    text: screen.t.previewUnavailable
                                    textFormat: Text.PlainText
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            Label {
                                text: screen.t.pngOnly
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            BusyButton {
                                objectName: "defaultAssetUpload_" + slotCard.modelData.slot
                                kind: "filled"
                                text: screen.t.upload
                                glyph: MaterialIcons.add
                                busy: screen.assets.uploadingSlot === slotCard.modelData.slot
                                enabled: !busy
                                onClicked: screen.assets.upload(slotCard.modelData.slot)
                            }
                        }
                    }
                }
            }
        }
    }
}
