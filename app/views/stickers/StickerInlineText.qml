import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views.stickers

// A message or post text that holds sticker codes: its words and stickers in lines, each sticker
// centred on its line, the words in the text's style.
StickerInlineFlow {
    id: root
    objectName: "stickerInlineText"
    property string text
    property font font
    property color color: AppTheme.colors.onSurface
    property int stickerSize: 96
    readonly property alias split: split

    StickerInlineTextState {
        id: split
        text: root.text
    }

    Repeater {
        model: split.tokens
        delegate: Loader {
            id: piece
            required property bool sticker
            required property string text
            required property string key
            sourceComponent: sticker ? stickerPiece : wordPiece

            Component {
                id: wordPiece
                Label {
                    objectName: "stickerInlineWord"
                    text: piece.text
                    font: root.font
                    color: root.color
                    textFormat: Text.PlainText
                }
            }
            Component {
                id: stickerPiece
                StickerPreview {
                    code: piece.key
                    typedText: piece.text
                    size: root.stickerSize
                    font: root.font
                    textColor: root.color
                }
            }
        }
    }
}
