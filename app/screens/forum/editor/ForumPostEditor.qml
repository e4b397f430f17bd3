import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.file
import Pellmar.views.stickers
import Pellmar.screens.chat
import Pellmar.screens.forum.editor

// "/forum-editor/:forumId": a new post in a forum, or (isComment) a comment on a post. Closing
// keeps what was written as a draft; "Publish" hands the text to the publisher and leaves.
Page {
    id: screen
    objectName: "forumPostEditor"
    property AppRouter router
    property var args: ({})
    property string location
    readonly property alias editorState: ctl
    readonly property var texts: ctl.texts
    property bool contentEverFocused: false

    ForumPostEditorState {
        id: ctl
        objectName: "forumPostEditorState"
        args: screen.args
    }
    // Started once the ids are known: at the start when the router built the page, or when a
    // page built without them (the forum split) is given them.
    function startOnce() {
        if (ctl.forumId === "")
            return
        ctl.start()
        titleField.text = ctl.title
        contentField.text = ctl.content
    }
    Component.onCompleted: startOnce()

    Connections {
        target: ctl
        function onFieldsChanged() {
            if (titleField.text !== ctl.title)
                titleField.text = ctl.title
            if (contentField.text !== ctl.content)
                contentField.text = ctl.content
        }
        function onPasteInserted(text, caret) { contentField.setTextAndCaret(text, caret) }
        function onCloseRequested() { screen.leave() }
        function onArgsChanged() { screen.startOnce() }
    }

    function leave() {
        if (!router)
            return
        if (router.canPop)
            router.pop()
        else
            router.go("/forum/" + ctl.forumId)
    }
    function publish() {
        if (ctl.submit() !== ForumPostEditorState.Stay)
            leave()
    }
    function selectionStart() { return contentEverFocused ? contentField.textArea.selectionStart : -1 }
    function selectionEnd() { return contentEverFocused ? contentField.textArea.selectionEnd : -1 }
    function runTool(tool) {
        if (tool === "attachFile") {
            ctl.pickAttachments()
        } else if (tool === "stickers") {
            stickerSheet.open()
        } else if (tool === "drafts") {
            if (router)
                router.push("/forum-drafts")
        } else {
            const r = ctl.applyTool(tool, contentField.text, selectionStart(), selectionEnd())
            if (r.changed) {
                contentField.setTextAndCaret(r.text, r.caret)
                contentField.textArea.forceActiveFocus()
            }
        }
    }

    Keys.onEscapePressed: ctl.requestClose()
    Keys.onBackPressed: ctl.requestClose()

    background: Rectangle { color: AppTheme.colors.background }

    header: ToolBar {
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spaceXs
            anchors.rightMargin: AppTheme.spaceS
            ToolButton {
                objectName: "editorCloseButton"
                text: MaterialIcons.close
                font.family: MaterialIcons.family
                font.pixelSize: AppTheme.iconM
                ToolTip.visible: hovered
                Accessible.name: ToolTip.text
                ToolTip.text: screen.texts.close
                onClicked: ctl.requestClose()
            }
            Label {
                objectName: "editorHeading"
                Layout.fillWidth: true
                text: ctl.isComment ? screen.texts.replyToPost : screen.texts.newPost
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeTitleSmall
                color: AppTheme.colors.onSurface
            }
            AppButton {
                objectName: "publishButton"
                kind: "filled"
                text: screen.texts.publish
                leadingIcon: ctl.submitting ? "" : MaterialIcons.send
                enabled: !ctl.submitting && !ctl.uploading
                onClicked: screen.publish()
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    x: AppTheme.spaceS
                    width: AppTheme.iconXxs
                    height: AppTheme.iconXxs
                    visible: ctl.submitting
                    running: visible
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }

        ScrollView {
            id: form
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            RowLayout {
                width: form.availableWidth
                spacing: AppTheme.spaceM

                UserAvatar {
                    objectName: "editorAvatar"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: AppTheme.spaceL
                    Layout.leftMargin: AppTheme.spaceL
                    url: ctl.myAvatar
                    avatarRadius: 20
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spaceS
                    Layout.rightMargin: AppTheme.spaceL
                    spacing: 0

                    TextField {
                        id: titleField
                        objectName: "editorTitleField"
                        visible: !ctl.isComment
                        Layout.fillWidth: true
                        Accessible.name: placeholderText
                        placeholderText: screen.texts.title
                        background: null
                        font.pixelSize: AppTheme.typeSubtitle
                        onTextChanged: ctl.title = text
                    }
                    Label {
                        objectName: "editorTitleError"
                        visible: !ctl.isComment && ctl.titleError !== ""
                        text: ctl.titleError
                        textFormat: Text.PlainText
                        color: AppTheme.colors.error
                        font.pixelSize: AppTheme.typeSmall
                    }
                    Rectangle {
                        visible: !ctl.isComment
                        Layout.fillWidth: true
                        Layout.bottomMargin: AppTheme.spaceXs
                        height: 1
                        color: AppTheme.colors.outlineVariant
                    }
                    ComposerTextField {
                        id: contentField
                        objectName: "editorContentField"
                        Layout.fillWidth: true
                        placeholderText: screen.texts.content
                        minLines: 6
                        maxLines: 100000
                        mentionCandidates: ctl.mentionCandidates
                        keyHandler: event => {
                            if (!ctl.isPasteKey(event.key, event.modifiers))
                                return false
                            screen.contentEverFocused = true
                            ctl.paste(contentField.textArea.selectionStart, contentField.textArea.selectionEnd)
                            return true
                        }
                        onTextChanged: ctl.content = text
                        Connections {
                            target: contentField.textArea
                            function onActiveFocusChanged() {
                                if (contentField.textArea.activeFocus)
                                    screen.contentEverFocused = true
                            }
                        }
                    }
                    Item { visible: attachmentRows.count > 0; height: AppTheme.spaceM; width: 1 }
                    Repeater {
                        id: attachmentRows
                        model: ctl.isComment ? null : ctl.attachments
                        delegate: RowLayout {
                            id: row
                            required property var file
                            required property int index
                            objectName: "editorAttachmentRow"
                            Layout.fillWidth: true
                            spacing: AppTheme.spaceS
                            FileMessageCard {
                                Layout.fillWidth: true
                                attachment: row.file
                                compact: true
                            }
                            ToolButton {
                                objectName: "removeAttachmentButton"
                                text: MaterialIcons.close
                                font.family: MaterialIcons.family
                                enabled: !ctl.submitting
                                ToolTip.visible: hovered
                                Accessible.name: ToolTip.text
                                ToolTip.text: screen.texts.removeAttachment
                                onClicked: ctl.removeAttachment(row.index)
                            }
                        }
                    }
                    Item { height: AppTheme.spaceL; width: 1 }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.colors.outlineVariant }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spaceS
            Layout.rightMargin: AppTheme.spaceL
            spacing: AppTheme.spaceS
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: tools.implicitHeight
                contentWidth: tools.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                Row {
                    id: tools
                    Repeater {
                        model: ctl.toolbar
                        delegate: ToolButton {
                            id: toolButton
                            required property var modelData
                            objectName: "tool_" + modelData.tool
                            readonly property bool attach: modelData.tool === "attachFile"
                            text: attach && ctl.uploading ? "" : modelData.icon
                            font.family: MaterialIcons.family
                            font.pixelSize: AppTheme.iconS
                            enabled: !(attach && ctl.uploading)
                            focusPolicy: Qt.NoFocus
                            ToolTip.visible: hovered
                            Accessible.name: ToolTip.text
                            ToolTip.text: modelData.tip
                            onClicked: screen.runTool(modelData.tool)
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: AppTheme.iconXxs
                                height: AppTheme.iconXxs
                                visible: toolButton.attach && ctl.uploading
                                running: visible
                            }
                        }
                    }
                }
            }
            Label {
                text: screen.texts.markdownHint
                textFormat: Text.PlainText
                color: AppTheme.colors.onSurfaceVariant
                font.pixelSize: AppTheme.typeSmall
            }
        }
    }

    StickerPickerSheet {
        id: stickerSheet
        onPicked: (packPrefix, slug) => {
            const r = ctl.stickerInsertion(packPrefix, slug, contentField.text, screen.selectionStart(),
                                           screen.selectionEnd())
            contentField.setTextAndCaret(r.text, r.caret)
        }
    }
}
