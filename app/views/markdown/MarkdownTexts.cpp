// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownTexts.h"

namespace pm {

namespace {

// Holds the wordings of the markdown views as a constant table, each row a key followed by an
// English text and two Chinese ones, and lends it out without copying.
const LocalizedText kTexts[] = {
    {"hidden", "Hidden", "已隐藏", "已藏"},
    {"copyCode", "Copy code", "复制代码", "複代碼"},
    {"copied", "Code copied to clipboard", "代码已复制到剪贴板", "代碼已複至剪貼板"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"imageBlockedTitle", "Image from untrusted domain blocked", "已阻止来自未经受信任域名的图片",
     "已阻止來自不受信任網域的圖片"},
    {"imageBlockedText", "To protect your privacy, images from untrusted domains are not loaded.",
     "为保护隐私，未加载来自未经受信任域名的图片。", "為保護私隱，未載入來自不受信任網域的圖片。"},
    {"loadImage", "Load Image", "加载图片", "載入圖片"},
    {"aboutProtection", "About Domain Protection", "域名保护说明", "網域保護說明"},
    {"copy", "Copy", "复制", "複"},
    {"selectAll", "Select All", "全选", "全選"},
};

} // namespace

// The span points at an array with static storage, so it stays valid while the program runs, and
// its length follows the table when rows are added.
std::span<const LocalizedText> markdownTexts() { return kTexts; }

} // namespace pm
