import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.stickers

// One market pack: a preview of its first four stickers (when it has any), its icon, name and
// description, and the button that adds it to the collection or removes it.
Pane {
    id: card
    required property string packId
    required property string name
    required property string description
    required property string iconHash
    required property var stickers
    required property bool owned
    property var texts: ({})
    signal toggled()

    padding: AppTheme.spaceM
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor
        border.color: AppTheme.colors.outlineVariant
    }

    component Placeholder: IconGlyph {
        text: MaterialIcons.insertEmoticon
        color: AppTheme.colors.onSurfaceVariant
        opacity: 0.4
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spaceM
        RowLayout {
            objectName: "packPreview"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            visible: card.stickers.length > 0
            spacing: AppTheme.spaceS
            Repeater {
                model: 4
                Item {
                    required property int index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    readonly property var sticker: index < card.stickers.length ? card.stickers[index] : null
                    StickerTile {
                        objectName: "packPreviewSticker"
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height)
                        height: width
                        visible: parent.sticker !== null
                        fileHash: parent.sticker ? parent.sticker.fileHash : ""
                        fileType: parent.sticker ? parent.sticker.fileType : ""
                        fallback: Component { Placeholder {} }
                    }
                    Placeholder {
                        objectName: "packPreviewPlaceholder"
                        anchors.centerIn: parent
                        visible: parent.sticker === null
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceM
            Item {
                implicitWidth: 44
                implicitHeight: 44
                StickerTile {
                    anchors.fill: parent
                    visible: card.iconHash !== ""
                    fileHash: card.iconHash
                    fileType: "unknown"
                    fallback: Component { Placeholder {} }
                }
                Placeholder {
                    objectName: "packIconPlaceholder"
                    anchors.centerIn: parent
                    visible: card.iconHash === ""
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label {
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.description !== ""
                    text: card.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: AppTheme.colors.onSurfaceVariant
                    font.pixelSize: AppTheme.typeCaption
                }
            }
            AppButton {
                objectName: "packToggle"
                kind: "text"
                leadingIcon: card.owned ? MaterialIcons.trash : MaterialIcons.add
                text: card.owned ? card.texts.removePack : card.texts.addPack
                onClicked: card.toggled()
            }
        }
    }
}
