import QtQuick
import QtQuick.Controls
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.services

// The sticker picker's two tabs, "Recent" then "Packs": a new picker always opens on the first.
// With `shown` off (the recent tab switched off in the settings) there is no bar and the picker
// shows the packs alone.
TabBar {
    id: tabs
    objectName: "stickerPickerTabs"
    property bool shown: true
    // 0: recently used stickers, 1: the sticker packs.
    readonly property int page: shown ? currentIndex : 1
    visible: shown
    currentIndex: 0
    TabButton {
        objectName: "stickerTabRecent"
        text: ViewTexts.texts.stickerRecent
    }
    TabButton {
        objectName: "stickerTabPacks"
        text: ViewTexts.texts.stickerPacks
    }
}
