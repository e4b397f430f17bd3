import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellmar.shell.theme
import Pellmar.views
import Pellmar.services

// The sticker picker's two tabs, "Recent" then "Packs": a new picker always opens on the first.
// With `shown` off (the recent tab switched off in the settings) there is no bar and the picker
// shows the packs alone. `compact` is the composer's shorter bar.
TabBar {
    id: tabs
    objectName: "stickerPickerTabs"
    property bool shown: true
    property bool compact: false
    // 0: recently used stickers, 1: the sticker packs.
    readonly property int page: shown ? currentIndex : 1
    visible: shown
    currentIndex: 0
    implicitHeight: shown ? (compact ? 40 : 48) : 0

    component PickerTab: TabButton {
        id: tab
        property string glyph
        height: tabs.implicitHeight
        contentItem: RowLayout {
            spacing: AppTheme.spaceXs
            Item { Layout.fillWidth: true }
            IconGlyph {
                text: tab.glyph
                size: tabs.compact ? AppTheme.iconXxs : AppTheme.iconM
                color: tab.checked ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
            Label {
                text: tab.text
                textFormat: Text.PlainText
                font.pixelSize: tabs.compact ? AppTheme.typeCaption : AppTheme.typeBody
                color: tab.checked ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
            Item { Layout.fillWidth: true }
        }
    }

    PickerTab {
        objectName: "stickerTabRecent"
        text: ViewTexts.texts.stickerRecent
        glyph: MaterialIcons.history
    }
    PickerTab {
        objectName: "stickerTabPacks"
        text: ViewTexts.texts.stickerPacks
        glyph: MaterialIcons.insertEmoticon
    }
}
