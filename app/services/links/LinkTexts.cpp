// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkTexts.h"

namespace pm {

namespace {

// Holds the wording of the link warning and hands it out as one read-only list. A row is a key
// followed by the same text in English and in two Chinese versions, so the order of the columns
// carries the language. Long texts are split into neighbouring literals that the compiler joins; a
// comma lost between two columns would join them as well and shift the ones after it. The keys
// differ from row to row, and renaming one means changing whoever looks it up.
const LocalizedText kTexts[] = {
    {"warningTitle", "Confirm Navigation", "链接跳转确认", "連結跳轉確認"},
    {"untrusted", "This link points to an untrusted domain. Only continue if you are sure the link is safe.",
     "此链接来自未经受信任的域名，请确认链接安全后再打开。", "此連結來自不受信任的網域，請確認連結安全後再開啟。"},
    {"plainHttp", "This link uses insecure HTTP (not HTTPS). Data may be intercepted or tampered with.",
     "此链接使用不安全的 HTTP 协议（非 HTTPS），数据可能被窃听或篡改。",
     "此連結使用不安全的 HTTP 協定（非 HTTPS），資料可能被竊聽或竄改。"},
    {"addTrusted", "Add this domain to trusted domains", "将该域加入信任域名", "將此網域加入信任網域"},
    {"aboutProtection", "About Domain Protection", "域名保护说明", "網域保護說明"},
    {"copyLink", "Copy Link", "复制链接", "複製連結"},
    {"cancel", "Cancel", "取消", "罷"},
    {"openAnyway", "Open Anyway", "仍然打开", "仍然開啟"},
    {"copied", "Link copied", "已复制链接", "鏈已複"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"protection1",
     "Third-party sites may record or leak your visit data (such as your IP address) and engage in violations; they "
     "are not managed by Pellmar.",
     "第三方站点可能记录/泄露您的访问数据（如 IP 地址）并进行违规行为，它们不受 Pellmar 管理。",
     "第三方網站可能記錄/洩露您的訪問資料（如 IP 位址）並進行違規行為，它們不受 Pellmar 管理。"},
    {"protection2",
     "Even if you do not actively visit a link, Pellmar Client's automatic loading may still generate network requests.",
     "即使您不主动访问链接，Pellmar Client 的自动加载仍然可能产生网络请求。",
     "即使您不主動訪問連結，Pellmar Client 的自動載入仍可能產生網絡請求。"},
    {"protection3",
     "To protect your data, starting from version 0.0.2, Pellmar Client no longer loads external images or opens "
     "external links by default.",
     "为了保护您的数据安全，从 0.0.2 版本开始，Pellmar Client 不再默认加载外部图片并直接打开外部链接。",
     "為了保護您的資料安全，從 0.0.2 版本開始，Pellmar Client 不再預設載入外部圖片並直接開啟外部連結。"},
    {"protection4",
     "If you trust a site, you can configure it as a trusted domain under Settings - Connection to allow Pellmar "
     "Client to load it automatically.",
     "如果您信任该站点，可在 设置-连接 中配置该站点为受信任的域，以允许 Pellmar Client 自动加载。",
     "如果您信任該網站，可在 設定-連線 中設定該網站為受信任的網域，以允許 Pellmar Client 自動載入。"},
    {"protection5", "If you do not need this protection, you can disable it under Settings - Connection.",
     "如果您不需要该安全功能，可在 设置-连接 中关闭本安全防护功能。",
     "如果您不需要該安全功能，可在 設定-連線 中關閉本安全防護功能。"},
    // Links that leave for another application than the browser (mail, other schemes).
    {"otherTitle", "Open Link", "打开链接", "開連結"},
    {"otherMessage", "This link will be opened by another application:", "此链接将由其他应用打开：",
     "此連結將由他應用開啟："},
    {"open", "Open", "打开", "開"},
};

} // namespace

// The span takes its length from the array, so a new row is included without a count to keep in
// step. It points at static storage and copies nothing: it stays valid until the program ends.
std::span<const LocalizedText> linkTexts() { return kTexts; }

} // namespace pm
