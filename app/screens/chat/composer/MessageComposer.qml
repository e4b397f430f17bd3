import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.file
import Pellmar.views.stickers
import Pellmar.screens.chat

// The input area below a chat: the reply strip, the text field with its mention list (or the
// voice recorder in voice mode), the attachment, voice and send buttons, and the Files / Emoji /
// Special panel. Every send goes to the chat screen (`chat`).
Item {
    id: root
    objectName: "messageComposer"
    property ChatDetailState chat: null
    /// Opens the sticker market from the sticker panel.
    property var router: null
    readonly property alias composerState: composer
    readonly property alias field: field

    implicitHeight: card.implicitHeight + 2 * AppTheme.spaceL

    MessageComposerState {
        id: composer
        objectName: "messageComposerState"
        chat: root.chat
        screenHeight: root.Window.height > 0 ? root.Window.height : 800
    }

    Connections {
        target: composer
        function onEditRequested(text, caret) { field.setTextAndCaret(text, caret) }
        function onTextChanged() {
            if (field.text !== composer.text)
                field.text = composer.text
        }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: AppTheme.spaceL
        implicitHeight: column.implicitHeight + 2 * 6
        radius: AppTheme.space3xl
        color: AppTheme.current.cardColor
        border.color: AppTheme.colors.outlineVariant

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spaceS
            anchors.rightMargin: AppTheme.spaceS
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: AppTheme.spaceXs

            // This room's uploads while they run.
            TransferTaskIndicator {
                Layout.fillWidth: true
                Layout.topMargin: visible ? AppTheme.spaceXs : 0
                roomKey: root.chat ? root.chat.roomKey : ""
            }

            // The reply strip; keyed by what it shows.
            Item {
                id: replyStrip
                objectName: composer.reply.key
                Layout.fillWidth: true
                implicitHeight: composer.hasReply ? replyColumn.implicitHeight + AppTheme.spaceS : 0
                clip: true
                opacity: composer.hasReply ? 1 : 0
                Behavior on implicitHeight {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                Behavior on opacity {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200 }
                }
                ColumnLayout {
                    id: replyColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: AppTheme.spaceXs
                    visible: composer.hasReply
                    spacing: AppTheme.spaceXxs
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spaceS
                        IconGlyph { text: MaterialIcons.reply; size: AppTheme.iconXxs; color: AppTheme.colors.primary }
                        Label {
                            objectName: "replyHeader"
                            Layout.fillWidth: true
                            text: composer.reply.header || ""
                            textFormat: Text.PlainText
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            font.weight: Font.DemiBold
                            color: AppTheme.colors.primary
                        }
                        ToolButton {
                            objectName: "cancelReplyButton"
                            contentItem: IconGlyph { text: MaterialIcons.windowClose; size: AppTheme.iconXxs }
                            ToolTip.visible: hovered
                            ToolTip.text: composer.texts.cancelReply
                            Accessible.name: composer.texts.cancelReply
                            onClicked: composer.cancelReply()
                        }
                    }
                    Label {
                        objectName: "replyBody"
                        Layout.fillWidth: true
                        Layout.leftMargin: AppTheme.space3xl
                        text: composer.reply.body || ""
                        textFormat: Text.PlainText
                        maximumLineCount: 4
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }

            RowLayout {
                objectName: "composerInputRow"
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs

                ToolButton {
                    objectName: "panelToggle"
                    Layout.alignment: Qt.AlignBottom
                    contentItem: IconGlyph {
                        objectName: composer.voiceMode ? "voice-leave" : "panel-toggle"
                        text: composer.voiceMode ? MaterialIcons.keyboard
                                                 : (composer.panelExpanded ? MaterialIcons.expandMore : MaterialIcons.add)
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: composer.toggleTooltip
                    Accessible.name: composer.toggleTooltip
                    onClicked: composer.voiceMode ? composer.leaveVoiceMode() : composer.togglePanel()
                }
                ToolButton {
                    objectName: "attachButton"
                    Layout.alignment: Qt.AlignBottom
                    visible: !composer.voiceMode
                    contentItem: IconGlyph { text: MaterialIcons.attachFile; color: AppTheme.colors.onSurfaceVariant }
                    ToolTip.visible: hovered
                    ToolTip.text: composer.texts.attachment
                    Accessible.name: composer.texts.attachment
                    onClicked: kindSheet.open()
                }
                ComposerTextField {
                    id: field
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    visible: !composer.voiceMode
                    placeholderText: composer.texts.hint
                    maxLines: composer.maxLines
                    mentionCandidates: composer.mentionCandidates
                    keyHandler: event => composer.handleKey(event.key, event.modifiers, event.isAutoRepeat,
                                                            field.textArea.selectionStart, field.textArea.selectionEnd,
                                                            field.textArea.inputMethodComposing
                                                            || field.textArea.preeditText !== "")
                    onTextChanged: {
                        composer.text = text
                        composer.updateTyping()
                    }
                    Connections {
                        target: field.textArea
                        function onCursorPositionChanged() { composer.updateTyping() }
                    }
                    StickerSuggestionPopup {
                        parent: field
                        anchorItem: field
                        textArea: field.textArea
                        onCompleted: (text, caret) => {
                            field.setTextAndCaret(text, caret)
                            field.textArea.forceActiveFocus()
                        }
                    }
                }
                VoiceRecordButton {
                    Layout.fillWidth: true
                    visible: composer.voiceMode
                    recorder: composer.voice
                }
                ToolButton {
                    objectName: "voiceButton"
                    Layout.alignment: Qt.AlignBottom
                    visible: !composer.voiceMode && composer.voiceButtonShown
                    contentItem: IconGlyph { text: MaterialIcons.mic; color: AppTheme.colors.onSurfaceVariant }
                    ToolTip.visible: hovered
                    ToolTip.text: composer.texts.holdToRecord
                    Accessible.name: composer.texts.holdToRecord
                    onClicked: composer.enterVoiceMode()
                }
                ToolButton {
                    objectName: "sendButton"
                    Layout.alignment: Qt.AlignBottom
                    visible: !composer.voiceMode
                    enabled: composer.canSend
                    contentItem: IconGlyph {
                        text: MaterialIcons.send
                        color: composer.canSend ? AppTheme.colors.primary
                                                : Qt.rgba(AppTheme.colors.onSurface.r, AppTheme.colors.onSurface.g,
                                                          AppTheme.colors.onSurface.b, 0.38)
                    }
                    ToolTip.visible: hovered && composer.canSend
                    ToolTip.text: composer.texts.send
                    Accessible.name: composer.texts.send
                    onClicked: composer.send()
                }
            }

            // The panel: Files, Emoji (while the server offers stickers) and Special.
            Item {
                id: panel
                objectName: "composerPanel"
                Layout.fillWidth: true
                readonly property bool shown: composer.panelExpanded && !composer.voiceMode
                implicitHeight: shown ? 300 : 0
                visible: implicitHeight > 0
                clip: true
                Behavior on implicitHeight {
                    enabled: AppTheme.animationsEnabled
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
                onShownChanged: if (shown) tabs.currentIndex = 0

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    TabBar {
                        id: tabs
                        objectName: "composerPanelTabs"
                        Layout.fillWidth: true
                        Repeater {
                            model: composer.panelTabs
                            TabButton {
                                required property string modelData
                                objectName: "panelTab-" + modelData
                                text: modelData === "files" ? composer.texts.tabFiles
                                      : modelData === "emoji" ? composer.texts.tabEmoji : composer.texts.tabSpecial
                            }
                        }
                    }
                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: tabs.currentIndex
                        Repeater {
                            model: composer.panelTabs
                            Loader {
                                required property string modelData
                                sourceComponent: modelData === "files" ? filesTab
                                                 : modelData === "emoji" ? stickerTab : specialTab
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: filesTab
        ColumnLayout {
            objectName: "filesTab"
            spacing: AppTheme.spaceM
            Item { Layout.fillHeight: true }
            IconGlyph {
                Layout.alignment: Qt.AlignHCenter
                text: MaterialIcons.insertDriveFile
                size: AppTheme.iconXxl
                color: AppTheme.colors.onSurfaceVariant
            }
            Label { Layout.alignment: Qt.AlignHCenter; text: composer.texts.filesHint; textFormat: Text.PlainText }
            AppButton {
                objectName: "pickFileButton"
                Layout.alignment: Qt.AlignHCenter
                kind: "filled"
                text: composer.texts.pickFile
                onClicked: kindSheet.open()
            }
            AppButton {
                objectName: "pickFromServerButton"
                Layout.alignment: Qt.AlignHCenter
                leadingIcon: MaterialIcons.cloudDownload
                text: composer.texts.pickFromServer
                onClicked: serverDialog.open()
            }
            Item { Layout.fillHeight: true }
        }
    }
    Component {
        id: stickerTab
        StickerPicker {
            objectName: "stickerTab"
            showRecentTab: composer.stickerRecentTab
            compact: true
            onPicked: (packPrefix, slug) => composer.insertSticker(packPrefix, slug, field.textArea.selectionStart,
                                                                   field.textArea.selectionEnd)
            onBrowseMarketRequested: if (root.router) root.router.push("/stickers")
        }
    }
    Component {
        id: specialTab
        ColumnLayout {
            objectName: "specialTab"
            spacing: AppTheme.spaceM
            Item { Layout.fillHeight: true }
            IconGlyph {
                Layout.alignment: Qt.AlignHCenter
                text: MaterialIcons.stars
                size: AppTheme.iconXxl
                color: AppTheme.colors.onSurfaceVariant
            }
            Label { Layout.alignment: Qt.AlignHCenter; text: composer.texts.specialSoon; textFormat: Text.PlainText }
            AppButton {
                objectName: "recordVoiceButton"
                Layout.alignment: Qt.AlignHCenter
                leadingIcon: MaterialIcons.mic
                text: composer.texts.recordVoice
                onClicked: composer.enterVoiceMode()
            }
            Item { Layout.fillHeight: true }
        }
    }

    // What kind of file the attachment button picks.
    AppBottomSheet {
        id: kindSheet
        objectName: "attachmentKindSheet"
        parent: Overlay.overlay
        onFinished: result => {
            if (result)
                composer.pickAndSendFile(result)
        }
        builder: Component {
            ColumnLayout {
                id: kindList
                signal closeRequested(var value)
                spacing: 0
                Repeater {
                    model: [
                        { kind: "image", text: composer.texts.pickImage, icon: MaterialIcons.image },
                        { kind: "video", text: composer.texts.pickVideo, icon: MaterialIcons.movie },
                        { kind: "audio", text: composer.texts.pickAudio, icon: MaterialIcons.audiotrack },
                        { kind: "file", text: composer.texts.uploadFile, icon: MaterialIcons.insertDriveFile }
                    ]
                    ItemDelegate {
                        id: kindRow
                        required property var modelData
                        objectName: "attachmentKind-" + modelData.kind
                        Layout.fillWidth: true
                        text: modelData.text
                        contentItem: RowLayout {
                            spacing: AppTheme.spaceL
                            IconGlyph { text: kindRow.modelData.icon; color: AppTheme.colors.onSurfaceVariant }
                            Label { Layout.fillWidth: true; text: kindRow.modelData.text; textFormat: Text.PlainText }
                        }
                        onClicked: kindList.closeRequested(modelData.kind)
                    }
                }
            }
        }
    }

    PickFromServerDialog {
        id: serverDialog
        parent: Overlay.overlay
        onPicked: record => composer.sendServerFile(record)
    }

    Component.onDestruction: composer.dispose()
}
