import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.forum

// The forum bell: the unread forum count as a badge; the press is the forum home's.
ToolButton {
    id: bell
    objectName: "forumNotificationsButton"
    property ForumNotificationsState notifications: ForumNotificationsState {}
    ToolTip.visible: hovered
    Accessible.name: ToolTip.text
    ToolTip.text: notifications.texts.notifications

    contentItem: Item {
        implicitWidth: AppTheme.iconM
        implicitHeight: AppTheme.iconM
        IconGlyph { anchors.centerIn: parent; text: MaterialIcons.notifications }
        Rectangle {
            objectName: "forumBellBadge"
            visible: bell.notifications.unreadCount > 0
            x: parent.width - width / 2
            y: -height / 3
            width: Math.max(height, badgeText.implicitWidth + AppTheme.spaceS)
            height: badgeText.implicitHeight + AppTheme.spaceXxs
            radius: height / 2
            color: AppTheme.colors.error
            Label {
                id: badgeText
                objectName: "forumBellBadgeText"
                anchors.centerIn: parent
                text: String(bell.notifications.unreadCount)
                textFormat: Text.PlainText
                color: AppTheme.colors.onError
                font.pixelSize: AppTheme.typeSmall
            }
        }
    }
}
