import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.shell

// What one toast shows: avatar, title, body and subtitle as plain text, the countdown bar and the
// close button. A tap opens the toast's route; a fling to the right (or upwards in the narrow
// stack) puts it away.
Rectangle {
    id: card
    objectName: "inAppToastCard"
    required property InAppToastStackState stackState
    property bool wide: true
    property string toastId
    property string title
    property string body
    property string subtitle
    property string avatarUrl
    property real countdown: 0

    implicitHeight: content.implicitHeight
    radius: AppTheme.radiusS
    color: AppTheme.current.raisedSurface
    border.color: AppTheme.colors.outlineVariant
    border.width: 1
    clip: true

    ToastGestureArea {
        objectName: "toastGestures"
        anchors.fill: parent
        onTapped: card.stackState.tap(card.toastId)
        onDragEnded: (velocityX, velocityY) => {
            if (card.stackState.flingDismisses(velocityX, velocityY, card.wide))
                card.stackState.dismiss(card.toastId)
        }
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spaceM
            Layout.rightMargin: 40
            spacing: AppTheme.spaceM
            UserAvatar {
                objectName: "toastAvatar"
                Layout.alignment: Qt.AlignTop
                url: card.avatarUrl
                avatarRadius: 14
                icon: MaterialIcons.person
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spaceXxs
                Label {
                    objectName: "toastTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "toastBody"
                    Layout.fillWidth: true
                    visible: card.body !== ""
                    text: card.body
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
                Label {
                    objectName: "toastSubtitle"
                    Layout.fillWidth: true
                    visible: card.subtitle !== ""
                    text: card.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: AppTheme.typeSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
        }
        // Empties as the lifetime runs out.
        Item {
            objectName: "toastProgress"
            Layout.fillWidth: true
            implicitHeight: 2
            Rectangle {
                objectName: "toastProgressFill"
                height: parent.height
                width: parent.width * Math.max(0, 1 - card.countdown)
                color: AppTheme.colors.primary
                opacity: 0.5
            }
        }
    }

    ToolButton {
        objectName: "toastClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: AppTheme.spaceXs
        anchors.rightMargin: AppTheme.spaceXs
        implicitWidth: 32
        implicitHeight: 32
        padding: 0
        contentItem: IconGlyph {
            text: MaterialIcons.windowClose
            size: AppTheme.iconXs
            color: AppTheme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: card.stackState.dismiss(card.toastId)
    }
}
