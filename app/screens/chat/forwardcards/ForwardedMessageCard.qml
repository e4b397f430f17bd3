import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.views.markdown
import Pellmar.screens.chat

// One forwarded message inline: who sent it and from which chat, then what it said.
ColumnLayout {
    id: card
    objectName: "forwardedMessageCard"
    property ForwardCardState forward
    property color color
    spacing: AppTheme.spaceXs
    implicitWidth: 320

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spaceXs
        IconGlyph { text: MaterialIcons.forward; size: 14; color: Qt.alpha(card.color, 0.6) } // a small header icon
        UserAvatar {
            objectName: "forwardedAvatar"
            implicitWidth: 16
            implicitHeight: 16
            avatarRadius: 8
            url: card.forward.firstAvatarUrl
        }
        Label {
            objectName: "forwardedHeader"
            Layout.fillWidth: true
            textFormat: Text.StyledText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: AppTheme.typeSmall
            font.italic: true
            color: Qt.alpha(card.color, 0.7)
            // Names come from users: escaped before they join the markup.
            text: (card.forward.hasFirst
                   ? "<b><font color='" + Qt.alpha(card.color, 0.8) + "'>" + escaped(card.forward.firstSender) + "</font></b>"
                     + "<font color='" + Qt.alpha(card.color, 0.5) + "'><i> · </i></font>"
                   : "") + escaped(card.forward.fromText)
            function escaped(s) {
                return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
            }
        }
    }
    Loader {
        Layout.fillWidth: true
        active: card.forward.firstContent.trim() !== ""
        visible: active
        sourceComponent: MarkdownMessageBody {
            objectName: "forwardedBody"
            text: card.forward.firstContent
            selectable: true
            shrinkWrap: true
        }
    }
}
