import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.shell
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.groups

// "/group/:gid": one group, joining for non-members and the public message preview.
Page {
    id: screen
    objectName: "groupProfileScreen"
    property AppRouter router
    // {gid, initialData, groupName}, given as the page is made; another gid loads that group.
    required property var args
    property string location
    readonly property alias profileState: ctl
    background: Rectangle { color: AppTheme.colors.background }

    GroupProfileState {
        id: ctl
        objectName: "groupProfileState"
        router: screen.router
        args: screen.args || ({})
        onTextRequested: prompt => {
            joinDialog.title = prompt.title
            joinDialog.hint = prompt.hint
            joinDialog.confirmLabel = prompt.confirmLabel
            joinDialog.maxLines = prompt.maxLines
            joinDialog.allowEmpty = prompt.allowEmpty
            joinDialog.open()
        }
    }

    ToolBar {
        id: plainBar
        visible: ctl.loading || ctl.loadFailed || ctl.invalidGroup
        width: parent.width
        background: Rectangle { color: AppTheme.colors.surface }
        ToolButton {
            objectName: "groupProfilePlainClose"
            contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onSurface }
            onClicked: ctl.close()
        }
    }
    BusyIndicator {
        objectName: "groupProfileLoading"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ColumnLayout {
        objectName: "groupProfileNotFound"
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadFailed
        spacing: AppTheme.spaceM
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: ctl.texts.notFound
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "groupProfileRetry"
            Layout.alignment: Qt.AlignHCenter
            kind: "text"
            text: ctl.texts.retry
            onClicked: ctl.load()
        }
    }

    // The route named no group: said so, with the way back.
    ColumnLayout {
        objectName: "groupProfileInvalid"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * AppTheme.spaceL)
        visible: ctl.invalidGroup
        spacing: AppTheme.spaceM
        Label {
            objectName: "groupProfileInvalidText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: ctl.texts.invalidGroup
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.typeBodyLarge
            color: AppTheme.colors.onSurface
        }
        AppButton {
            objectName: "groupProfileInvalidBack"
            Layout.alignment: Qt.AlignHCenter
            kind: "text"
            text: ctl.texts.back
            onClicked: ctl.close()
        }
    }

    Flickable {
        id: scroller
        objectName: "groupProfileScroll"
        anchors.fill: parent
        visible: !ctl.loading && !ctl.loadFailed && !ctl.invalidGroup
        contentWidth: width
        contentHeight: banner.height + body.implicitHeight + AppTheme.space3xl
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The header: a gradient band that shrinks to the bar height as the page scrolls.
        Rectangle {
            id: banner
            width: parent.width
            height: 160
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AppTheme.colors.primaryContainer }
                GradientStop { position: 1; color: AppTheme.colors.tertiaryContainer }
            }
        }

        ColumnLayout {
            id: body
            y: banner.height - 72
            width: Math.min(scroller.width - 2 * AppTheme.spaceL, 680)
            x: (scroller.width - width) / 2
            spacing: AppTheme.spaceL

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 152
                implicitHeight: 152
                radius: 76
                color: AppTheme.colors.background
                Rectangle {
                    anchors.centerIn: parent
                    width: 144
                    height: 144
                    radius: 72
                    color: AppTheme.colors.primaryContainer
                    clip: true
                    UserAvatar {
                        objectName: "groupProfileAvatar"
                        anchors.centerIn: parent
                        url: ctl.avatarUrl
                        avatarRadius: 72
                        icon: MaterialIcons.group
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXs
                Label {
                    objectName: "groupProfileName"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: ctl.groupName
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeTitle
                    font.bold: true
                    color: AppTheme.colors.onSurface
                }
                Label {
                    objectName: "groupProfileOwner"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: ctl.ownerLine
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.typeBody
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            AppButton {
                objectName: "groupProfileAction"
                Layout.fillWidth: true
                kind: "filled"
                text: ctl.actionLabel
                enabled: ctl.actionKind === "send" || ctl.actionKind === "join"
                leadingIcon: ctl.actionKind === "send" ? MaterialIcons.chat
                           : ctl.actionKind === "joining" ? "" : MaterialIcons.personAdd
                onClicked: ctl.act()
                BusyIndicator {
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spaceL
                    anchors.verticalCenter: parent.verticalCenter
                    width: AppTheme.iconXs
                    height: AppTheme.iconXs
                    visible: ctl.actionKind === "joining"
                    running: visible
                }
            }
            Card {
                objectName: "groupProfileIntroduction"
                visible: ctl.introduction !== ""
                Label {
                    text: ctl.texts.introduction
                    textFormat: Text.PlainText
                    font.bold: true
                    color: AppTheme.colors.onSurface
                }
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: ctl.markdownIntroduction ? markdownIntroduction : plainIntroduction
                }
            }
            Card {
                objectName: "groupProfileJoinHint"
                visible: ctl.joinHint !== ""
                RowLayout {
                    spacing: AppTheme.spaceM
                    IconGlyph { text: MaterialIcons.info; color: AppTheme.colors.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: ctl.texts.joinHint; textFormat: Text.PlainText; font.pixelSize: AppTheme.typeSmall; color: AppTheme.colors.onSurfaceVariant }
                        Label {
                            Layout.fillWidth: true
                            text: ctl.joinHint
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onSurface
                        }
                    }
                }
            }
            Card {
                objectName: "groupProfileInfo"
                ItemDelegate {
                    objectName: "groupProfileCopyId"
                    Layout.fillWidth: true
                    onClicked: ctl.copyGroupId()
                    contentItem: RowLayout {
                        Label { Layout.fillWidth: true; text: ctl.texts.groupId; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                        Label { objectName: "groupProfileGid"; text: ctl.gidText; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                        IconGlyph { text: MaterialIcons.contentCopy; size: AppTheme.iconXs; color: AppTheme.colors.onSurfaceVariant }
                    }
                }
                RowLayout {
                    visible: ctl.memberCountText !== ""
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.rightMargin: AppTheme.spaceL
                    Label { Layout.fillWidth: true; text: ctl.texts.members; textFormat: Text.PlainText; color: AppTheme.colors.onSurface }
                    Label { objectName: "groupProfileMemberCount"; text: ctl.memberCountText; textFormat: Text.PlainText; color: AppTheme.colors.onSurfaceVariant }
                }
                Label {
                    objectName: "groupProfileReview"
                    visible: ctl.reviewText !== ""
                    Layout.leftMargin: AppTheme.spaceL
                    Layout.bottomMargin: AppTheme.spaceS
                    text: ctl.reviewText
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurface
                }
            }
            Card {
                objectName: "groupProfileMembers"
                visible: ctl.showMembers
                Label { text: ctl.texts.members; textFormat: Text.PlainText; font.bold: true; color: AppTheme.colors.onSurface }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spaceM
                    Repeater {
                        model: ctl.members
                        delegate: ColumnLayout {
                            id: tile
                            required property var model
                            width: 72
                            spacing: AppTheme.spaceXxs
                            UserAvatar {
                                Layout.alignment: Qt.AlignHCenter
                                url: tile.model.avatarUrl
                                avatarRadius: 24
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: tile.model.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.onSurface
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                visible: text !== ""
                                text: tile.model.roleLabel
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.typeSmall
                                color: AppTheme.colors.primary
                            }
                        }
                    }
                }
            }
            Card {
                objectName: "groupProfilePreview"
                visible: ctl.showPreview
                Label { text: ctl.texts.preview; textFormat: Text.PlainText; font.bold: true; color: AppTheme.colors.onSurface }
                Label {
                    Layout.fillWidth: true
                    text: ctl.texts.previewNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.typeCaption
                    color: AppTheme.colors.onSurfaceVariant
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.previewLoaded
                    running: visible
                }
                Label {
                    objectName: "groupProfileNoPreview"
                    visible: ctl.previewLoaded && ctl.preview.count === 0
                    text: ctl.texts.noPreview
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onSurfaceVariant
                }
                AppButton {
                    objectName: "groupProfileLoadEarlier"
                    visible: ctl.previewLoaded && ctl.hasMoreMessages
                    enabled: !ctl.messagesLoading
                    kind: "text"
                    text: ctl.texts.loadEarlier
                    onClicked: ctl.loadOlderPreview()
                }
                Repeater {
                    model: ctl.preview
                    delegate: ColumnLayout {
                        id: message
                        required property var model
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            visible: message.model.sender !== ""
                            text: message.model.sender
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: AppTheme.typeSmall
                            color: AppTheme.colors.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: message.model.body
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: AppTheme.colors.onSurface
                        }
                    }
                }
            }
        }

        // The bar over the band: the way back.
        ToolButton {
            objectName: "groupProfileClose"
            x: AppTheme.spaceXs
            y: Math.max(0, scroller.contentY) + AppTheme.spaceXs
            contentItem: IconGlyph { text: MaterialIcons.close; color: AppTheme.colors.onPrimaryContainer }
            onClicked: ctl.close()
        }
    }

    Component {
        id: markdownIntroduction
        MarkdownMessageBody {
            text: ctl.introduction
            selectable: true
            router: screen.router
        }
    }
    Component {
        id: plainIntroduction
        Label {
            text: ctl.introduction
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.colors.onSurface
        }
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 2 * AppTheme.spaceL
        radius: AppTheme.cardRadius
        color: AppTheme.current.cardColor
        ColumnLayout {
            id: cardColumn
            x: AppTheme.spaceL
            y: AppTheme.spaceL
            width: parent.width - 2 * AppTheme.spaceL
            spacing: AppTheme.spaceS
        }
    }

    TextInputDialog {
        id: joinDialog
        objectName: "groupJoinDialog"
        parent: Overlay.overlay
        cancelLabel: ctl.texts.cancel
        onSubmitted: text => ctl.answerText(text)
        onCancelled: ctl.cancelText()
    }
}
