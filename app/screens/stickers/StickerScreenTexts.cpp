// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerScreenTexts.h"

#include "services/l10n/L10n.h"

namespace pm {

namespace {
// Keeps the wording of the sticker pack screens in one table, where each row is a key followed by
// its English text and two Chinese ones. The table goes out either whole, as a map, or one text at
// a time by key, and the count line is built on the single lookup. Rows with %1 leave here
// unfilled unless stickerCountText fills them, so whoever reads "fileTooLarge" has to put in the
// number.
const LocalizedText kTexts[] = {
    {"myPacksTitle", "My sticker packs", "我的贴图包", "我之貼圖包"},
    {"createPack", "Create sticker pack", "创建贴图包", "創建貼圖包"},
    {"loadFailed", "Failed to load, tap to retry", "加载失败，点击重试", "載入失敗，點擊重試"},
    {"retry", "Retry", "重试", "重試"},
    {"noPacks", "No sticker packs", "暂无已收藏贴图包", "暫無已藏貼圖包"},
    {"stickerCount", "%1 stickers", "%1 个表情", "%1 個表情"},
    {"deletePack", "Delete pack", "删除贴图包", "刪除貼圖包"},
    {"addSticker", "Add sticker", "添加贴图", "添加貼圖"},
    {"deleteStickerFailed", "Failed to delete sticker", "删除表情失败", "刪表情失敗"},
    {"deletePackMessage", "Delete this pack? All stickers in it will be removed.",
     "删除这个表情包？其中的表情会一并移除。", "刪咗呢個表情包？入面啲表情會一齊冇。"},
    {"cancel", "Cancel", "取消", "取消"},
    {"deletePackFailed", "Failed to delete pack", "删除表情包失败", "刪表情包失敗"},
    {"name", "Name", "名称", "名稱"},
    {"prefix", "Prefix", "前缀", "前綴"},
    {"prefixHint", "Only letters, digits and _", "只能使用字母、数字和 _", "只可用字母、數字與 _"},
    {"description", "Description", "简介", "簡介"},
    {"create", "Create", "创建", "創建"},
    {"code", "Code", "代码", "代碼"},
    {"codeHint", "Only letters, digits, _ and -", "只能使用字母、数字、_ 和 -", "只可用字母、數字、_ 與 -"},
    {"add", "Add", "添加", "添加"},
    {"createPackFailed", "Failed to create sticker pack", "创建贴图包失败", "創建貼圖包失敗"},
    {"addStickerFailed", "Failed to add sticker", "添加贴图失败", "添加貼圖失敗"},
    {"reorderFailed", "The new order could not be saved", "新的顺序未能保存", "新序未能存"},
    {"fileTooLarge", "The file is larger than the server allows (%1 MB)", "文件超过服务器允许的大小（%1 MB）",
     "檔案大於服器所許（%1 MB）"},
    {"fileUnreadable", "The file could not be read", "无法读取文件", "檔案未能讀取"},
};
} // namespace

QVariantMap stickerEditingTexts() { return L10n::instance().texts(kTexts); }

// The key is read as Latin-1 and has to match the first column of a row, so renaming a key means
// changing its callers too.
QString stickerEditingText(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// A count of 12 turns "%1 stickers" into "12 stickers".
QString stickerCountText(int count) { return stickerEditingText("stickerCount").arg(count); }

} // namespace pm
