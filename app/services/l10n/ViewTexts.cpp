// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewTexts.h"

#include "services/l10n/L10n.h"

namespace pm {

namespace {
// Offers a fixed set of interface texts to QML as one map in the current language. The map is
// built from this table through L10n on each read and nothing is kept here, so a language change
// needs no update of stored data, only the signal that makes bindings read again.
const LocalizedText kTexts[] = {
    // StickerPickerTabs
    {"stickerRecent", "Recent", "最近使用", "最近所用"},
    {"stickerPacks", "Packs", "表情包", "表情包"},
    // LoadMoreFooter
    {"noMore", "No more", "没有更多了", "無復更多"},
    // StartupPlaceholderPage
    {"startupPlaceholder", "Placeholder page: the root view is not built yet.", "占位页面：根视图尚未实现。",
     "此乃佔位之頁：根視圖未成。"},
    {"startupFirstRoute", "First route: ", "首个路由：", "首途："},
    {"startupPrefsRepaired", "Local settings seem corrupted and have been reset.", "本地设置似乎损坏，已重置",
     "本地設置似已損，已復"},
    // LocalMessagesSummaryTile
    {"resetLocalMessages", "Reset local messages", "重置本地消息", "重置本地消息"},
    {"localRooms", "Rooms", "房间数", "房間數"},
    {"localMessages", "Messages", "消息数", "消息數"},
    {"databaseSize", "Database size", "数据库大小", "數據庫大小"},
    {"cancel", "Cancel", "取消", "罷"},
};
} // namespace

ViewTexts::ViewTexts(QObject *parent) : QObject(parent)
{
    // Passes L10n's change on as the property's NOTIFY signal; without it bindings would keep the
    // texts of the old language.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ViewTexts::textsChanged);
}

QVariantMap ViewTexts::texts() const { return L10n::instance().texts(kTexts); }

} // namespace pm
