import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views

// One account: avatar, name, UID and e-mail, the creation date on wide windows, the role badge
// and the menu button.
Rectangle {
    id: card
    objectName: "accountCard"
    required property string uid
    required property string username
    required property string subtitle
    required property string avatarUrl
    required property string role
    required property string created
    required property bool canEdit
    required property bool canChangeRole
    required property bool canBan
    required property bool canPunish
    required property bool canViewDevices
    required property bool canDelete
    property bool wide: false
    property string roleText
    property color roleColor
    property string createdLabel
    signal menuRequested(Item button)

    implicitHeight: row.implicitHeight + 2 * AppTheme.spaceM
    radius: AppTheme.cardRadius
    color: AppTheme.current.cardColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: AppTheme.spaceM
        spacing: AppTheme.spaceM
        UserAvatar { url: card.avatarUrl; avatarRadius: 20 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spaceXxs
            Label {
                objectName: "accountCardName"
                Layout.fillWidth: true
                text: card.username
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                color: AppTheme.colors.onSurface
            }
            Label {
                objectName: "accountCardSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.typeCaption
                color: AppTheme.colors.onSurfaceVariant
            }
            Label {
                objectName: "accountCardCreated"
                visible: card.wide
                text: card.createdLabel
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.typeSmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
        Label {
            objectName: "accountCardRole"
            text: card.roleText
            textFormat: Text.PlainText
            font.bold: true
            color: card.roleColor
            leftPadding: AppTheme.spaceS
            rightPadding: AppTheme.spaceS
            topPadding: AppTheme.spaceXxs
            bottomPadding: AppTheme.spaceXxs
            background: Rectangle {
                radius: AppTheme.radiusFull
                color: Qt.rgba(card.roleColor.r, card.roleColor.g, card.roleColor.b, 0.12)
            }
        }
        ToolButton {
            id: menuButton
            objectName: "accountCardMenu"
            contentItem: IconGlyph { text: MaterialIcons.moreVert }
            onClicked: card.menuRequested(menuButton)
        }
    }
}
