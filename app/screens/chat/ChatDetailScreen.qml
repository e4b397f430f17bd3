import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.screens.chat

// One chat room: the title, the messages newest at the bottom, a retry on a failed load, the
// back-to-bottom button and the composer's text. The bubbles are plain text for now and say so.
Page {
    id: screen
    objectName: "chatDetailScreen"
    property var router: null
    property var args: ({})
    property string location: ""
    readonly property alias chatState: chat
    background: null

    ChatDetailState {
        id: chat
        objectName: "chatDetailState"
        roomId: screen.args && screen.args.roomId !== undefined ? String(screen.args.roomId) : ""
        window: screen.Window.window
        routeCurrent: !screen.router || screen.location === "" || screen.router.location === screen.location
    }

    // A page pushed over this one covers it: no listeners and no read reports meanwhile.
    function routeCovered() { chat.deactivate() }
    function routeUncovered() { chat.reactivate() }
    Component.onCompleted: if (location !== "") AppRouteObserver.subscribe(screen, location)
    Component.onDestruction: {
        AppRouteObserver.unsubscribe(screen)
        chat.dispose()
    }

    header: ToolBar {
        objectName: "chatDetailHeader"
        background: Rectangle { color: AppTheme.colors.surface }
        RowLayout {
            anchors.fill: parent
            spacing: AppTheme.spaceS
            // Back to the page below, else to the chat list.
            PageBackButton {
                objectName: "chatDetailBack"
                text: ""
                visible: screen.router !== null
                onClicked: {
                    if (!screen.router.pop())
                        screen.router.go("/chat")
                }
            }
            Label {
                objectName: "chatDetailTitle"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spaceM
                text: chat.title
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeSubtitle
                font.weight: Font.Medium
                color: AppTheme.colors.onSurface
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "plainBubblesNote"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceXs
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: chat.texts.plainBubbles
            font.pixelSize: AppTheme.typeSmall
            color: AppTheme.colors.onSurfaceVariant
            opacity: 0.7
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "messageList"
                anchors.fill: parent
                clip: true
                verticalLayoutDirection: ListView.BottomToTop
                spacing: AppTheme.spaceXs
                model: chat.newestFirst
                visible: chat.loadError === ""
                readonly property var controller: chat.roomState ? chat.roomState.scrollController : null
                // contentY with the newest message at the lower edge; worked out on each use, as a
                // binding may not have caught up inside the change handlers below.
                function newestY() { return originY + contentHeight - height }

                // The scroll rules read where the list stands: pixels from the newest message, and
                // how far the oldest loaded one lies (0 or less while the list cannot scroll).
                function report() {
                    if (!controller)
                        return
                    controller.maxExtent = contentHeight - height
                    controller.offset = newestY() - contentY
                    controller.hasPosition = true
                }
                onContentYChanged: report()
                onContentHeightChanged: report()
                onHeightChanged: report()
                onOriginYChanged: report()
                onControllerChanged: report()

                Connections {
                    target: list.controller
                    function onMoveRequested(offset, animate) {
                        moveAnimation.stop()
                        const target = list.newestY() - offset
                        if (animate && AppTheme.animationsEnabled) {
                            moveAnimation.to = target
                            moveAnimation.start()
                        } else {
                            list.contentY = target
                        }
                    }
                }
                NumberAnimation {
                    id: moveAnimation
                    target: list
                    property: "contentY"
                    duration: AppTheme.animationsEnabled ? 300 : 0
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                }

                delegate: Item {
                    id: row
                    objectName: "messageBubble"
                    required property string text
                    required property bool isMe
                    required property var senderName
                    width: ListView.view.width
                    implicitHeight: bubble.height
                    Rectangle {
                        id: bubble
                        anchors.right: row.isMe ? parent.right : undefined
                        anchors.left: row.isMe ? undefined : parent.left
                        anchors.margins: AppTheme.spaceM
                        width: Math.min(body.implicitWidth, row.width * 0.75) + 2 * AppTheme.spaceM
                        height: body.implicitHeight + 2 * AppTheme.spaceS
                        radius: AppTheme.radiusM
                        color: row.isMe ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceVariant
                        Label {
                            id: body
                            objectName: "messageBubbleText"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, row.width * 0.75)
                            wrapMode: Text.Wrap
                            text: row.text
                            color: row.isMe ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }

            Label {
                objectName: "chatDetailEmpty"
                anchors.centerIn: parent
                visible: list.count === 0 && !chat.loadingMessages && chat.loadError === ""
                text: chat.texts.empty
                color: AppTheme.colors.onSurfaceVariant
            }

            BusyIndicator {
                objectName: "chatDetailLoading"
                anchors.centerIn: parent
                running: chat.loadingMessages && list.count === 0
                visible: running
            }

            ErrorStateView {
                objectName: "chatDetailLoadError"
                anchors.fill: parent
                visible: chat.loadError !== ""
                message: chat.loadError
                retryLabel: chat.texts.retry
                onRetry: chat.reload()
            }

            RoundButton {
                objectName: "backToBottomButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: AppTheme.spaceL
                visible: chat.showBackToBottom
                contentItem: IconGlyph { text: MaterialIcons.expandMore; color: AppTheme.colors.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: chat.texts.backToBottom
                onClicked: chat.scrollToBottom()
            }
        }

        // The composer's text only; the full composer comes with the composer itself.
        ScrollView {
            Layout.fillWidth: true
            Layout.maximumHeight: 160
            Layout.margins: AppTheme.spaceS
            TextArea {
                id: composer
                objectName: "composerText"
                placeholderText: chat.texts.composerHint
                wrapMode: TextEdit.Wrap
                text: chat.composerText
                onTextChanged: if (text !== chat.composerText) chat.composerText = text
            }
        }
    }
}
