import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views

// The card that offers to join the forum, shown to everyone who is not a member.
Rectangle {
    id: card
    objectName: "forumJoinCard"
    property string label
    signal joinRequested()
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor
    border.color: AppTheme.colors.outlineVariant
    implicitHeight: button.implicitHeight + 2 * AppTheme.spaceL
    AppButton {
        id: button
        objectName: "forumJoinButton"
        anchors.centerIn: parent
        kind: "filled"
        leadingIcon: MaterialIcons.personAdd
        text: card.label
        onClicked: card.joinRequested()
    }
}
