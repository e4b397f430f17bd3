// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTexts.h"

namespace pm {

namespace {
// Holds the image viewer's wording as one constant table and hands it out as a read-only view.
// Each row is a lookup key followed by the English, Simplified Chinese and Traditional Chinese
// text, in that order, so swapped columns would still compile and show the wrong language.
const LocalizedText kTexts[] = {
    {"zoomOut", "Zoom out", "缩小", "縮小"},
    {"zoomIn", "Zoom in", "放大", "放大"},
    {"rotateLeft", "Rotate left", "向左旋转", "左旋"},
    {"rotateRight", "Rotate right", "向右旋转", "右旋"},
    {"viewExif", "View EXIF info", "查看 EXIF 信息", "覽 EXIF"},
    {"viewOriginal", "View original", "查看原图", "覽原圖"},
    {"viewThumbnail", "View thumbnail", "查看缩略图", "覽縮略圖"},
    {"save", "Save to device", "保存到本地", "存至本機"},
    {"share", "Share", "分享", "分享"},
    {"copy", "Copy image link", "复制图片链接", "複製圖片連結"},
    {"linkCopied", "Link copied", "链接已复制", "連結已複製"},
    {"shareFailed", "Could not share the image", "分享失败", "分享失敗"},
    {"saveFailed", "Could not save the image", "保存失败", "儲存失敗"},
    {"savedTo", "Saved to ", "已保存到 ", "已存至 "},
    {"loadFailed", "The image could not be loaded", "图片加载失败", "圖未能載"},
    {"retry", "Retry", "重试", "重試"},
    {"close", "Close", "关闭", "閉"},
    {"menu", "Show menu", "显示菜单", "示選單"},
    {"previous", "Previous page", "上一页", "前頁"},
    {"next", "Next page", "下一页", "次頁"},
    {"loadImage", "From another site: tap to load", "来自其他网站：点击加载", "來自他站：點擊載入"},
};
} // namespace

// The span points into the static table and copies nothing, so it stays valid for the life of the
// program.
std::span<const LocalizedText> imageTexts() { return kTexts; }

} // namespace pm
