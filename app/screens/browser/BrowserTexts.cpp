// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTexts.h"

#include "services/l10n/L10n.h"

namespace pm {

namespace {

// Holds the texts of the in-app browser and looks one up by its key in the language the app is set
// to. A row gives the key, then the English, the Simplified Chinese and a third text in
// traditional characters, in that order. browserTexts hands out the whole table and browserText a
// single text. Five rows carry a %1 that nothing here fills in, so the caller has to; it must
// stand in all three texts of such a row, or the inserted name is lost in one language.
const LocalizedText kTexts[] = {
    {"newTab", "New Tab", "新建标签页", "新開頁籤"},
    {"tooManyTabs", "Too many tabs open. Close a tab first", "标签页数量已达上限，请先关闭部分标签页",
     "頁籤已滿，請先闔數籤"},
    {"allClosed", "All tabs are closed", "标签页都关掉了", "所有分頁都閂咗"},
    {"back", "Back", "后退", "退"},
    {"forward", "Forward", "前进", "進"},
    {"refresh", "Refresh", "刷新", "刷新"},
    {"stop", "Stop", "停止", "止"},
    {"addressHint", "Type a URL or search the web", "输入网址或搜索内容", "輸網址或索詞"},
    {"go", "Go", "前往", "往之"},
    {"searchBox", "Search or enter address", "搜索或输入网址", "搜或入址"},
    {"recent", "Recent", "最近访问", "近訪"},
    {"bookmarks", "Bookmarks", "书签", "書籤"},
    {"history", "History", "历史记录", "史錄"},
    {"loadFailed", "Failed to load page", "页面加载失败", "載頁未成"},
    {"retry", "Retry", "重试", "復試"},
    {"openExternal", "Open in external browser", "在外部浏览器打开", "外方瀏覽器開之"},
    {"errorDetails", "Error details", "错误详情", "錯誤詳情"},
    {"crashTitle", "Page crashed", "页面崩溃", "頁面崩潰"},
    {"crashText", "The page's render process has crashed. Reload the page or close this tab.",
     "网页渲染进程已崩溃。请重新加载页面或关闭该标签页。", "網頁渲染進程已崩。可重載頁面或閉此標籤。"},
    {"closeTab", "Close Tab", "关闭标签页", "闔頁籤"},
    {"copyLink", "Copy link", "复制链接", "複鏈"},
    {"findOnPage", "Find on page", "网页内查找", "頁內尋"},
    {"findHint", "Find on page", "查找网页内容", "尋頁中文字"},
    {"share", "Share", "分享", "分享"},
    {"clearData", "Clear browsing data", "清除浏览数据", "清除瀏覽數據"},
    {"exit", "Exit browser", "退出浏览器", "退瀏覽器"},
    {"addBookmark", "Add bookmark", "添加书签", "加書籤"},
    {"removeBookmark", "Remove bookmark", "移除书签", "去書籤"},
    {"noResults", "No results", "无结果", "無果"},
    {"openNewTab", "Open in new tab", "在新标签页打开", "新頁籤開之"},
    {"downloadImage", "Download image", "下载图片", "下載圖片"},
    {"linkCopied", "Link copied", "已复制链接", "鏈已複"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"bookmarkAdded", "Bookmark added", "已添加书签", "書籤已加"},
    {"bookmarkRemoved", "Bookmark removed", "已移除书签", "書籤已去"},
    {"externalTitle", "Open in external browser?", "在外部浏览器打开？", "外方瀏覽器開之？"},
    {"externalText", "Always open %1 links in the external browser and add it to the trusted domains?",
     "将 %1 的链接始终用外部浏览器打开，并加入信任域？", "將 %1 之鏈恆以外方瀏覽器開，並納入信域？"},
    {"openAnyway", "Open anyway", "仍要打开", "仍開之"},
    {"stopExternalTitle", "Stop opening externally?", "取消始终外部打开？", "止其外開？"},
    {"stopExternalText",
     "%1 links are currently always opened in the external browser. Stop opening this domain in the external browser?",
     "%1 的链接当前始终在外部浏览器打开，是否取消？", "%1 之鏈素以外瀏覽器開啟，止之乎？"},
    {"stopExternal", "Stop", "取消外部打开", "止之"},
    {"cancel", "Cancel", "取消", "罷"},
    {"externalRemoved", "%1 links will no longer be forced to open in the external browser",
     "已取消 %1 的链接始终在外部浏览器打开", "已復 %1 外開之制"},
    {"externalAdded", "%1 will always open in the external browser", "已设置 %1 的链接始终在外部浏览器打开",
     "已令 %1 之鏈恒以外瀏覽器開啟"},
    {"noApp", "No app found to open this link", "没有可打开此链接的应用", "無應用可開此鏈"},
    {"downloadingImage", "Downloading image…", "正在下载图片…", "圖片下載中…"},
    {"imageFailed", "Failed to download image", "图片下载失败", "圖片下載未成"},
    {"saveImage", "Save image", "保存图片", "存圖"},
    {"imageSaved", "Image saved", "图片已保存", "圖已存"},
    {"downloadTitle", "Download", "下载文件", "下載文件"},
    {"downloadText", "This link downloads a file. Open it in the external browser to download?",
     "此链接会下载文件。是否在外部浏览器中打开以完成下载？", "此鏈將下載文件。以外方瀏覽器開之以竟其功？"},
    {"openInBrowser", "Open in browser", "在浏览器中打开", "瀏覽器中開"},
    {"clearText", "Choose a time range and the data types to clear", "选择时间范围与要清除的数据类型",
     "選時段與清除之數據種類"},
    {"browserClearDataRangeHour", "Last hour", "最近 1 小时", "近半時辰"},
    {"browserClearDataRangeDay", "Last 24 hours", "最近 24 小时", "近一日"},
    {"browserClearDataRangeWeek", "Last 7 days", "最近 7 天", "近 7 日"},
    {"browserClearDataRangeAll", "All time", "全部时间", "全時"},
    {"clearHistoryRow", "Browsing history", "浏览历史", "瀏覽史錄"},
    {"clearCookiesRow", "Cookies and site data", "Cookie 与站点数据", "Cookie 與站點數據"},
    {"clearCookiesNote", "Clearing cookies will sign you out of some websites", "清除 Cookie 会使部分网站退出登录",
     "清 Cookie 會使部分站點登出"},
    {"clearCacheRow", "Cached files", "缓存文件", "緩存文件"},
    {"clear", "Clear", "清除", "清除"},
    {"dataCleared", "Browsing data cleared", "已清除浏览数据", "瀏覽數據已清"},
    {"clearFailed", "Some browsing data could not be cleared", "部分浏览数据未能清除", "有數據未能清"},
    {"otherAppTitle", "%1 wants to open another app", "%1 想要打开其他应用", "%1 欲開他應用"},
    {"otherAppText", "The page asks to open this address outside the browser:", "该网页请求在浏览器之外打开此地址：",
     "此頁欲於瀏覽器外開此址："},
    {"open", "Open", "打开", "開"},
    {"fileRefused", "Local files cannot be opened in the browser", "浏览器不能打开本地文件", "瀏覽器不開本地文件"},
    {"confirm", "Confirm", "确认", "確認"},
    // Library page
    {"clearHistory", "Clear history", "清空历史", "清史"},
    {"searchHistory", "Search history", "搜索历史", "搜史錄"},
    {"searchBookmarks", "Search bookmarks", "搜索书签", "搜書籤"},
    {"noResultsFound", "No results found", "未找到结果", "無所獲"},
    {"noHistory", "No history yet", "暂无历史记录", "尚無史錄"},
    {"noBookmarks", "No bookmarks yet", "暂无书签", "尚無書籤"},
    {"delete", "Delete", "删除", "刪除"},
    {"today", "Today", "今天", "今日"},
    {"yesterday", "Yesterday", "昨天", "昨日"},
};

} // namespace

// The span is a view of the table, not a copy. It stays valid until the program ends because
// kTexts has static storage, and its elements are const, so a caller can walk the rows but not
// change them. Its length comes from the array itself, so a new row is included without a count to
// update.
std::span<const LocalizedText> browserTexts() { return kTexts; }

// The key is a row's first field, such as "newTab", not its English text "New Tab". It is a plain
// string that the compiler can't check, so renaming a key means finding its callers too. Close
// keys are separate rows: findOnPage and findHint read the same in English but differ in both
// Chinese columns.
QString browserText(const char *key)
{
    // The language is read on each call, so a text fetched after a switch is in the new language
    // while a QString returned earlier keeps the old one. Latin-1 is enough for the keys, which
    // are plain ASCII; only the texts go beyond it. In English, externalAdded with "example.com"
    // put in for %1 becomes "example.com will always open in the external browser".
    return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language());
}

} // namespace pm
