// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaTexts.h"

namespace pm {

namespace {
// Supplies the wordings of the media views as a constant table, each row a key with an English
// text and two Chinese ones.
const LocalizedText kTexts[] = {
    {"audio", "[Audio]", "[音频]", "［音］"},
    {"tapToPlay", "Tap to play", "点击播放", "點擊播放"},
    {"unknown", "Unknown", "未知", "未知"},
    {"videoError", "Video Playback Error", "视频播放失败", "視訊播放未成"},
    {"details", "Error Details:", "错误详情：", "誤詳："},
    {"retry", "Retry", "重试", "重試"},
    {"copy", "Copy", "复制", "複製"},
    {"copied", "Copied to clipboard", "已复制到剪贴板", "已複至剪貼板"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"audioError", "This audio cannot be played", "无法播放此音频", "此音不能播"},
    {"unplayable", "This media cannot be played", "无法播放此媒体", "此媒不能播"},
    {"outsideServer", "From another site: tap to load", "来自其他网站：点击加载", "來自他站：點擊載入"},
};
} // namespace

// Callers look rows up by key string, as AudioCardState does with "audio" and "unplayable", so the
// compiler does not notice a key renamed on one side only.
std::span<const LocalizedText> mediaTexts() { return kTexts; }

} // namespace pm
