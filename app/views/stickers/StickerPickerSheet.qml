import QtQuick
import QtQuick.Controls
import Pellmar.views
import Pellmar.views.stickers

// The sticker panel in a bottom sheet half the window high, always with its Recent tab; it
// closes after a choice. For editors outside the chat (the forum's post editor).
AppBottomSheet {
    id: sheet
    objectName: "stickerPickerSheet"
    /// prefix and slug make the code ":" + prefix + "+" + slug + ":".
    signal picked(string packPrefix, string slug)
    signal browseMarketRequested()

    height: parent ? parent.height / 2 : 300
    builder: Component {
        StickerPicker {
            signal closeRequested(var value)
            implicitHeight: sheet.height - sheet.topPadding - sheet.bottomPadding
            showRecentTab: true
            compact: false
            onPicked: (packPrefix, slug) => {
                sheet.picked(packPrefix, slug)
                closeRequested(null)
            }
            onBrowseMarketRequested: {
                closeRequested(null)
                sheet.browseMarketRequested()
            }
        }
    }
}
