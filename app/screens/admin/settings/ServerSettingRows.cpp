// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerSettingRows.h"

#include "services/api/info/ServerInfo.h"

#include <QSet>

#include <algorithm>

#include <array>

namespace pm {

namespace {

using S = SettingsSection;
using E = SettingEditor;
using V = SettingVisibility;

// Describes the server settings screen as constant tables and answers lookups on them. kRows holds
// one descriptor per setting and kSections one entry per section; both keep their texts in three
// languages beside the data. rowsForServer() picks the rows that fit a server, layoutRows()
// arranges visible rows into lines of one or two, and matchesSettingSearch() tests a row against a
// query. Callers receive pointers into the static tables, which stay valid for the whole run and
// must not be deleted. Table order matters, because it is the display order and decides which rows
// can share a line.
constexpr LocalizedText kNoHelp{"", "", "", ""};

// The help constants are copied into the rows that name them, so they have to be defined above
// kRows. Each one lists its key, then the English, Simplified Chinese and Classical Chinese text.
const LocalizedText kExternalAuthHelp{
    "externalAuthUrl",
    "Pellmar Auth base URL, for example https://auth.example.com. Leave empty to disable external login.",
    "Pellmar Auth 基础地址，例如 https://auth.example.com。留空表示关闭外部登录。",
    "Pellmar Auth 之基址，如 https://auth.example.com。留空則閉外接登入。"};
// The English and Simplified Chinese texts quote the title of the externalAuthUrl row and say it
// stands above. Renaming that row, or moving it below platformAuthIssuer, makes this help
// misleading, so change them together.
const LocalizedText kIssuerHelp{
    "platformAuthIssuer",
    "Only verifies the iss claim of platform tokens; must match the platform's AUTH_ISSUER exactly. The client login "
    "entry uses \"External auth platform URL\" above.",
    "只用于校验平台令牌里的 iss，须与认证平台的 AUTH_ISSUER 完全一致；客户端登录入口请填上面的「外部登录平台地址」",
    "止校符中之簽發者，須與認證平臺之 AUTH_ISSUER 悉同"};
// Shared by platformAuthEnabled and platformAuthAllowIps. The key inside is that of the first row
// in both cases, so a help key does not tell which row it was read from.
const LocalizedText kPlatformHelp{
    "platformAuthEnabled",
    "When enabled, /auth/platform/* only accepts allowlisted addresses. Always set the shared token behind a reverse "
    "proxy.",
    "开启后 /auth/platform/* 只允许白名单地址调用；经反向代理时务必同时设置共享令牌",
    "既啟，/auth/platform/* 僅容白名單之址；經反向代理者務必並設共享符"};
// Shared by smtpPort and smtpUseSsl, since the switch decides which default port applies: 465 with
// direct SSL, 587 with STARTTLS. These numbers are display text only; nothing in this table fills
// in a port.
const LocalizedText kSmtpHelp{"smtpPort", "On = direct SSL (default 465), off = STARTTLS (default 587).",
                              "开启为 SSL 直连（默认 465），关闭为 STARTTLS（默认 587）。",
                              "開則 SSL 直連（默 465），閉則 STARTTLS（默 587）。"};
// Shared by both JWT expiry rows. The minimum of 60 is written here as text and again as a number
// in each of the two rows, so a change to the limit has to be made in all three places.
const LocalizedText kJwtHelp{"jwtExpiresSeconds", "Default 604800 (7 days), minimum 60.",
                             "默认 604800（7 天），最小 60。", "默 604800（七日），至少 60。"};
// Serves twice: as the help of the reverseProxyEnabled row and as the description of the proxy
// section. An edit shows up in both.
const LocalizedText kProxyHelp{
    "reverseProxyEnabled",
    "Enable when the server runs behind a reverse proxy (e.g. Nginx) so client IPs and HTTPS are detected correctly.",
    "服务器运行在 Nginx 等反向代理后方时开启，以正确识别客户端 IP 和 HTTPS。",
    "服器居 Nginx 等反向代理之後時啟之，以正識客戶端 IP 與 HTTPS。"};

// clang-format off
const std::array<ServerSettingDescriptor, 58> kRows{{
    {"serverName", S::general, {"serverName", "Server Name", "服务器名称", "服器名"}, kNoHelp,
     "server,name,dns", "server_name", nullptr, V::always, E::text, 0, nullptr, "dns"},
    {"captcha", S::general, {"captcha", "Registration Captcha", "注册验证码", "註冊驗圖"},
     {"captcha", "Require a captcha image during registration.", "注册时需要填写图片验证码。", "註冊時須填驗圖。"},
     "captcha,verify", "captcha", nullptr, V::always, E::toggle, 0, nullptr, "verifiedUser"},
    {"captchaProvider", S::general, {"captchaProvider", "Captcha Provider", "验证码供应商", "驗證碼之供"},
     {"captchaProvider", "image uses the built-in image captcha; turnstile / hcaptcha / recaptcha use a third-party service.",
      "image 使用内置图片验证码；turnstile / hcaptcha / recaptcha 使用第三方服务。",
      "image 為內建圖形驗證碼；turnstile / hcaptcha / recaptcha 乃第三方之服務。"},
     "captcha,provider,turnstile,hcaptcha,recaptcha", nullptr, nullptr, V::always, E::choice, 0,
     "image,turnstile,hcaptcha,recaptcha", "security"},
    {"captchaSiteKey", S::general, {"captchaSiteKey", "Captcha Site Key", "验证码 Site Key", "驗證碼 Site Key"}, kNoHelp,
     "captcha,site key", nullptr, "captchaKeys", V::thirdPartyCaptcha, E::text, 0, nullptr, "vpnKey"},
    {"captchaSecret", S::general, {"captchaSecret", "Captcha Secret", "验证码 Secret", "驗證碼 Secret"},
     {"captchaSecret", "Leave empty to keep the current secret.", "留空表示保持当前密钥不变。", "留空則存舊鑰。"},
     "captcha,secret", nullptr, "captchaKeys", V::thirdPartyCaptcha, E::text, 0, nullptr, "lock", 1, 1, true},
    {"maxMessageLength", S::messages, {"maxMessageLength", "Max Message Length", "最大消息长度", "消息至大長度"},
     {"maxMessageLength", "Maximum characters per message (minimum 1).", "每条消息的最大字符数（最小值为 1）。",
      "每條消息最多可輸之字數（至少為 1）。"},
     "message,length", "max_message_length", nullptr, V::always, E::number, 1, nullptr, "chat"},
    {"fileLastTime", S::files, {"fileLastTime", "File Retention Time (hours)", "文件保留时长（小时）", "文件留存之時（小時）"},
     {"fileLastTime", "Must be 0 or greater.", "必须大于或等于 0。", "其值須大於等於零。"},
     "file,retention,time", "file_last_time", nullptr, V::always, E::number, 0, nullptr, "schedule"},
    {"maxFileSize", S::files, {"maxFileSize", "Max File Size", "最大文件大小", "文件至大之量"}, kNoHelp,
     "file,size", "max_file_size", nullptr, V::always, E::limit, 0, nullptr, "insertDriveFile"},
    {"fileDownloadMode", S::files, {"fileDownloadMode", "File Download Mode", "文件下载模式", "檔案下載之法"},
     {"fileDownloadMode", "redirect or proxy.", "redirect 或 proxy。", "redirect 或 proxy。"},
     "download,proxy,redirect", "file_download_mode", nullptr, V::always, E::segmented, 0, "redirect,proxy", "fileDownload"},
    {"mediaFeatures", S::files, {"mediaFeatures", "Enable Media Features", "启用媒体功能", "啟媒體之能"},
     {"mediaFeatures", "Allow media processing such as thumbnails.", "允许缩略图等媒体处理。", "許縮圖等媒體之處理。"},
     "media,thumbnail", "media_features", nullptr, V::always, E::toggle, 0, nullptr, "photo"},
    {"groupsLimit", S::groups, {"groupsLimit", "Group Limit", "群组数量限制", "群數之限"}, kNoHelp,
     "group,limit", "groups_limit", "groupLimits", V::always, E::limit, 1, nullptr, "group"},
    {"singleGroupMaxPeople", S::groups, {"singleGroupMaxPeople", "Single Group Max Members", "单群最大人数", "單群至多人數"},
     kNoHelp, "group,members,people", "single_group_max_people", "groupLimits", V::always, E::limit, 1, nullptr, "people"},
    {"defaultJoinTargets", S::groups, {"defaultJoinTargets", "Default Friends and Groups", "默认好友和群组", "默認好友及羣組"},
     {"defaultJoinTargets",
      "New users automatically become friends with U targets and join G targets. Separate multiple values with spaces, "
      "commas, or new lines, for example: U1 U2 G1.",
      "新用户会自动与 U 目标成为好友并加入 G 目标。多个值可用空格、逗号或换行分隔，例如：U1 U2 G1。",
      "新用戶會自動與 U 目標成為好友並加入 G 目標。多值可用空格、逗號或換行分隔，例如：U1 U2 G1。"},
     "join,friend,default", nullptr, nullptr, V::always, E::text, 0, nullptr, "personAdd", 2, 4, false, true},
    {"maxStickerPacks", S::stickers, {"maxStickerPacks", "Sticker packs per user", "每用户贴图包上限", "每用戶貼圖包之限"},
     kNoHelp, "sticker,pack", "max_sticker_packs_per_user", "stickerPackLimits", V::always, E::limit, 1, nullptr,
     "emojiEmotions"},
    {"maxStickersPerPack", S::stickers, {"maxStickersPerPack", "Stickers per pack", "每贴图包贴图上限", "每貼圖包貼圖之限"},
     kNoHelp, "sticker,pack", "max_stickers_per_pack", "stickerPackLimits", V::always, E::limit, 1, nullptr,
     "insertEmoticon"},
    {"dailyStickerPackLimit", S::stickers,
     {"dailyStickerPackLimit", "Daily pack creation limit", "每日创建贴图包上限", "每日建貼圖包之限"}, kNoHelp,
     "sticker,daily", "daily_sticker_pack_creation_limit", nullptr, V::always, E::limit, 1, nullptr, "calendarEvent"},
    {"maxStickerSize", S::stickers,
     {"maxStickerSize", "Max sticker size (bytes, -1 unlimited)", "贴图最大大小（字节，-1 不限）", "貼圖至大之量（字節，-1 不限）"},
     kNoHelp, "sticker,size", "max_sticker_size", nullptr, V::always, E::limit, 1, nullptr, "photoResize"},
    {"emailEnabled", S::email, {"emailEnabled", "Email Activation", "邮箱激活", "郵箱啟用"},
     {"emailEnabled", "Send a verification code to the user's email during registration.", "注册时向用户邮箱发送验证码。",
      "註冊時發驗證碼於用戶之郵箱。"},
     "email,activation", nullptr, nullptr, V::always, E::toggle, 0, nullptr, "mail"},
    {"smtpHost", S::email, {"smtpHost", "SMTP Server Address", "SMTP 服务器地址", "SMTP 服器址"},
     {"smtpHost", "Leave empty to auto-detect from the email domain.", "留空则根据邮箱域名自动识别。", "留空則依郵箱之域自識。"},
     "smtp,email,host", "smtp_host", "smtpServer", V::emailEnabled, E::text, 0, nullptr, "dns"},
    {"smtpPort", S::email, {"smtpPort", "SMTP Port", "SMTP 端口", "SMTP 端口"}, kSmtpHelp,
     "smtp,port", "smtp_port", "smtpServer", V::emailEnabled, E::number, 1, nullptr, "router"},
    {"smtpUseSsl", S::email, {"smtpUseSsl", "Use Direct SSL", "使用 SSL 直连", "用 SSL 直連"}, kSmtpHelp,
     "smtp,ssl,tls", "smtp_use_ssl", nullptr, V::emailEnabled, E::toggle, 0, nullptr, "lock"},
    {"verifyEmail", S::email, {"verifyEmail", "Verification Email", "验证邮箱", "驗證郵箱"}, kNoHelp,
     "email,from", nullptr, "emailCreds", V::emailEnabled, E::text, 0, nullptr, "alternateEmail"},
    {"emailPassword", S::email,
     {"emailPassword", "Email Password or App Password", "邮箱密码或授权码", "郵箱密碼或授權碼"}, kNoHelp,
     "email,password", nullptr, "emailCreds", V::emailEnabled, E::text, 0, nullptr, "vpnKey", 1, 1, true},
    {"reverseProxyEnabled", S::proxy, {"reverseProxyEnabled", "Enable Reverse Proxy", "启用反向代理", "啟反向代理"},
     kProxyHelp, "proxy,nginx", "reverse_proxy_enabled", nullptr, V::always, E::toggle, 0, nullptr, "router"},
    {"proxyCount", S::proxy, {"proxyCount", "Trusted Proxy Count", "信任的代理层数", "信代理之層數"}, kNoHelp,
     "proxy,count,layer", "proxy_count", nullptr, V::reverseProxyEnabled, E::number, 0, nullptr, "layers"},
    {"legacyAuthEnabled", S::auth,
     {"legacyAuthEnabled", "Allow legacy UID + PASSWORD login", "允许旧版 UID+PASSWORD 登录", "許舊版 UID+PASSWORD 登入"},
     {"legacyAuthEnabled", "When off, only JWT authentication is accepted and legacy clients can't log in.",
      "关闭后只接受 JWT 认证，旧版客户端将无法登录。", "閉之則惟受 JWT 認證，舊版客戶端不得登入。"},
     "legacy,auth,uid,password", "legacy_auth_enabled", nullptr, V::always, E::toggle, 0, nullptr, "login"},
    {"jwtExpiresSeconds", S::auth, {"jwtExpiresSeconds", "JWT Expiry (seconds)", "JWT 有效期（秒）", "JWT 之有效期（秒）"},
     kJwtHelp, "jwt,token,expire", "jwt_expires_seconds", "jwtExpiry", V::always, E::number, 60, nullptr, "timer"},
    {"jwtRefreshExpiresSeconds", S::auth,
     {"jwtRefreshExpiresSeconds", "JWT Refresh Expiry (seconds)", "JWT 刷新有效期（秒）", "JWT 刷新之期（秒）"}, kJwtHelp,
     "jwt,refresh", "jwt_refresh_expires_seconds", "jwtExpiry", V::always, E::number, 60, nullptr, "autorenew"},
    {"jwtMaxPerUser", S::auth, {"jwtMaxPerUser", "Max Tokens per User", "每用户最大 Token 数", "每用戶最多 Token 數"}, kNoHelp,
     "jwt,token,device", "jwt_max_per_user", nullptr, V::always, E::limit, 0, nullptr, "devices"},
    {"allowRegister", S::auth, {"allowRegister", "Allow self-service registration", "允许自助注册", "許自助註冊"},
     {"allowRegister",
      "When disabled, neither the external platform nor clients can register new accounts. Existing accounts are "
      "unaffected.",
      "关闭后外部平台和客户端都无法注册新账户，已有账户不受影响。", "閉之則外接平臺與客戶端皆不得註冊新賬戶，舊賬戶無礙。"},
     "register,signup,allow", "allow_register", nullptr, V::always, E::toggle, 0, nullptr, "personAdd"},
    {"externalAuthUrl", S::auth,
     {"externalAuthUrl", "External auth platform URL", "外部登录平台地址", "外接登入平臺址"}, kExternalAuthHelp,
     "external,auth,platform,url,oidc", "external_auth_url", nullptr, V::always, E::text, 0, nullptr, "link"},
    {"platformAuthEnabled", S::auth,
     {"platformAuthEnabled", "Enable platform endpoints", "启用平台专用端点", "啟平臺專用端點"}, kPlatformHelp,
     "platform,auth,endpoint,bind", "platform_auth_enabled", nullptr, V::always, E::toggle, 0, nullptr, "apps"},
    {"platformAuthIssuer", S::auth, {"platformAuthIssuer", "Platform issuer", "平台 issuer", "平臺簽發者"}, kIssuerHelp,
     "platform,issuer,iss", "platform_auth_issuer", nullptr, V::always, E::text, 0, nullptr, "verifiedUser"},
    {"platformAuthAllowIps", S::auth,
     {"platformAuthAllowIps", "Platform caller allowlist", "平台调用白名单", "平臺調用白名單"}, kPlatformHelp,
     "platform,ip,allowlist,cidr", "platform_auth_allow_ips", nullptr, V::always, E::text, 0, nullptr, "wifi"},
    {"platformAuthSharedToken", S::auth,
     {"platformAuthSharedToken", "Platform shared token", "平台共享令牌", "平臺共享符"}, kNoHelp,
     "platform,token,shared,secret", "platform_auth_shared_token", nullptr, V::always, E::sharedToken, 0, nullptr,
     "vpnKey", 1, 1, true},
    {"rateLimits", S::rateLimits, {"rateLimits", "Rate Limits (JSON)", "速率限制（JSON）", "限速（JSON）"},
     {"rateLimits",
      "Per-endpoint request limits in JSON, mapping each endpoint to requests and range. Leave empty to clear all limits.",
      "按端点的请求频率限制（JSON），将各端点映射到 requests 与 range。留空表示清空所有限制。",
      "按端點之請求頻率（JSON），各端點對應 requests 與 range。留空則盡除諸限。"},
     "rate,limit,json", nullptr, nullptr, V::always, E::text, 0, nullptr, "code", 3, 8, false, false, true},
    {"minGroupNameLength", S::limits, {"minGroupNameLength", "Min Group Name Length", "群名称最小长度", "群名最短"}, kNoHelp,
     "group,name,min", "min_group_name_length", "groupNameLengths", V::always, E::number, 1, nullptr, "group"},
    {"maxGroupNameLength", S::limits, {"maxGroupNameLength", "Max Group Name Length", "群名称最大长度", "群名最長"}, kNoHelp,
     "group,name,max", "max_group_name_length", "groupNameLengths", V::always, E::number, 1, nullptr, "group"},
    {"minUsernameLength", S::limits, {"minUsernameLength", "Min Username Length", "用户名最小长度", "用戶名最短"}, kNoHelp,
     "username,min", "min_username_length", "credentialLengths", V::always, E::number, 4, nullptr, "person"},
    {"minPasswordLength", S::limits, {"minPasswordLength", "Min Password Length", "密码最小长度", "密碼最短"}, kNoHelp,
     "password,min", "min_password_length", "credentialLengths", V::always, E::number, 1, nullptr, "lock"},
    {"maxSignLength", S::limits, {"maxSignLength", "Max Signature Length", "签名最大长度", "簽名最長"}, kNoHelp,
     "sign,signature", "max_sign_length", nullptr, V::always, E::limit, 1, nullptr, "edit"},
    {"maxIntroductionLength", S::limits, {"maxIntroductionLength", "Max Introduction Length", "简介最大长度", "簡介最長"},
     kNoHelp, "introduction,bio", "max_introduction_length", nullptr, V::always, E::limit, 1, nullptr, "description"},
    {"maxPostContentLength", S::limits,
     {"maxPostContentLength", "Max Post Content Length", "帖子内容最大长度", "帖文最長"}, kNoHelp,
     "post,content", "max_post_content_length", nullptr, V::always, E::limit, 1, nullptr, "forum"},
    {"maxAvatarSize", S::limits, {"maxAvatarSize", "Max Avatar Size", "头像最大大小", "頭像最大"}, kNoHelp,
     "avatar", "max_avatar_size", nullptr, V::always, E::limit, 0, nullptr, "personOutline"},
    {"userStorageQuota", S::limits, {"userStorageQuota", "User Storage Quota", "用户存储配额", "用戶存儲之額"}, kNoHelp,
     "storage,quota", "user_storage_quota", "storageQuota", V::always, E::limit, 0, nullptr, "storage"},
    {"maxUserStorageQuota", S::limits,
     {"maxUserStorageQuota", "Max Single-User Upload Size", "单用户单次上传上限", "單用戶單傳之上限"}, kNoHelp,
     "storage,upload,quota", "max_user_storage_quota", "storageQuota", V::always, E::limit, 0, nullptr, "cloudDownload"},
    {"maxStickerStorageQuota", S::limits,
     {"maxStickerStorageQuota", "Max Sticker Storage Quota", "表情存储配额", "表情存儲之額"}, kNoHelp,
     "sticker,storage,quota", "max_sticker_storage_quota", nullptr, V::always, E::limit, 0, nullptr, "emojiEmotions"},
    {"featurePrivateChat", S::features, {"featurePrivateChat", "Private chat", "私聊", "私聊"},
     {"featurePrivateChat", "Allow users to send one-to-one messages.", "允许用户发送一对一消息。", "許用戶互發私信。"},
     "feature,private,chat,dm", "features", nullptr, V::always, E::toggle, 0, nullptr, "chat"},
    {"featureGroupChat", S::features, {"featureGroupChat", "Group chat", "群聊", "羣聊"},
     {"featureGroupChat", "Allow sending messages in groups, and joining or inviting to groups.",
      "允许在群组中发消息，以及加入或邀请加入群组。", "許於羣中發信，及入羣、邀人入羣。"},
     "feature,group,chat", "features", nullptr, V::always, E::toggle, 0, nullptr, "group"},
    {"featureGroupCreate", S::features, {"featureGroupCreate", "Create groups", "创建群聊", "立羣"},
     {"featureGroupCreate", "Allow users to create new groups.", "允许用户创建新群组。", "許用戶立新羣。"},
     "feature,group,create", "features", nullptr, V::always, E::toggle, 0, nullptr, "add"},
    {"featureFriendRequest", S::features, {"featureFriendRequest", "Friend requests", "好友申请", "好友之請"},
     {"featureFriendRequest", "Allow sending friend requests and adding friends.", "允许发送好友申请并添加好友。",
      "許發好友之請並添好友。"},
     "feature,friend,request", "features", nullptr, V::always, E::toggle, 0, nullptr, "personAdd"},
    {"featureReadReceipt", S::features, {"featureReadReceipt", "Read receipts", "已读回执", "已讀之報"},
     {"featureReadReceipt", "Send private-chat read receipts and let clients query read status.",
      "发送私聊已读回执，并允许客户端查询已读状态。", "發私聊已讀之報，並許客戶端查已讀之狀。"},
     "feature,read,receipt", "features", nullptr, V::always, E::toggle, 0, nullptr, "check"},
    {"featureForum", S::features, {"featureForum", "Forum", "论坛", "論壇"},
     {"featureForum", "Enable the forum feature.", "启用论坛功能。", "啟論壇之能。"},
     "feature,forum", "features", nullptr, V::always, E::toggle, 0, nullptr, "forum"},
    {"featureSticker", S::features, {"featureSticker", "Stickers", "贴图", "貼圖"},
     {"featureSticker", "Enable sticker packs and the sticker picker.", "启用贴图包和贴图选择器。", "啟貼圖包與擇圖之器。"},
     "feature,sticker", "features", nullptr, V::always, E::toggle, 0, nullptr, "emojiEmotions"},
    {"featureAnnouncement", S::features, {"featureAnnouncement", "Announcements", "公告", "告示"},
     {"featureAnnouncement", "Enable server announcements.", "启用服务器公告。", "啟服器之告示。"},
     "feature,announcement", "features", nullptr, V::always, E::toggle, 0, nullptr, "campaign"},
    {"featurePresence", S::features, {"featurePresence", "Online presence", "在线状态", "在線之狀"},
     {"featurePresence", "Let friends see each other's online status and receive online / offline events.",
      "让好友互相看到在线状态，并接收上线 / 下线事件。", "令好友互見在線之狀，並受上線 / 下線之訊。"},
     "feature,presence,online", "features", nullptr, V::always, E::toggle, 0, nullptr, "wifi"},
    {"portApi", S::serverInfo, {"portApi", "API Port", "API 端口", "API 端口"}, kNoHelp,
     "api,port", nullptr, "serverPorts", V::infoLoaded, E::readOnly, 0, nullptr, "router"},
    {"portTcp", S::serverInfo, {"portTcp", "TCP Port", "TCP 端口", "TCP 端口"}, kNoHelp,
     "tcp,port", nullptr, "serverPorts", V::infoLoaded, E::readOnly, 0, nullptr, "router"},
}};
// clang-format on

struct SectionText {
    // Has to match the entry's position in kSections. sectionText() finds an entry by using the
    // enum value as an index and does not look at this field, while settingsSectionNamed() returns
    // it. An entry out of order would give one section the title, icon and name of another.
    SettingsSection section;
    // The language-independent identifier, such as "rateLimits", which settingsSectionName() hands
    // out and settingsSectionNamed() turns back into the enum value. It must be unique, as the
    // search stops at the first match.
    const char *name;
    LocalizedText title;
    // kNoHelp stands for no description; settingsSectionDescription() recognises it by its empty
    // English text.
    LocalizedText description;
    const char *icon;
};

// clang-format off
const std::array<SectionText, kSettingsSectionCount> kSections{{
    {S::general, "general", {"general", "General", "常规", "常規"},
     {"general", "Update the server name, registration captcha, and key limits.", "更新服务器名称、注册验证码以及关键限制项。",
      "更服器之名、註冊驗圖，及諸限額之要者。"}, "settings"},
    {S::messages, "messages", {"messages", "Messages", "消息", "消息"}, kNoHelp, "chat"},
    {S::files, "files", {"files", "Files", "文件", "文件"}, kNoHelp, "insertDriveFile"},
    {S::groups, "groups", {"groups", "Groups", "群组", "羣組"}, kNoHelp, "group"},
    {S::stickers, "stickers", {"stickers", "Stickers", "贴图", "貼圖"}, kNoHelp, "emojiEmotions"},
    {S::features, "features", {"features", "Feature Toggles", "功能开关", "功能開關"}, kNoHelp, "tune"},
    {S::email, "email", {"email", "Email Verification Service", "邮箱验证服务", "郵箱驗證服務"},
     {"email", "When enabled, new users must provide an email and activate their account with a verification code.",
      "开启后，新用户注册需要填写邮箱并通过验证码激活账号。", "開啟後，新用戶註冊須填郵箱，並以驗證碼啟用帳號。"}, "mail"},
    {S::proxy, "proxy", {"proxy", "Reverse Proxy", "反向代理", "反向代理"}, kProxyHelp, "router"},
    {S::auth, "auth", {"auth", "Authentication & Tokens", "认证与令牌", "認證與憑符"},
     {"auth", "Controls how clients authenticate.", "控制客户端登录认证方式。", "定客戶端登入認證之方式。"}, "security"},
    {S::rateLimits, "rateLimits", {"rateLimits", "Rate Limits", "限流", "限流之則"}, kNoHelp, "timer"},
    {S::limits, "limits", {"limits", "Limits & Storage", "限制与存储", "限與存儲"},
     {"limits", "Name/username/password length limits, content lengths, storage quotas, and rate limits.",
      "名称/用户名/密码长度、内容长度、存储配额与速率限制。", "名/用戶名/密碼之長、內容之長、存儲之額與限速。"}, "dataUsage"},
    {S::serverInfo, "serverInfo", {"serverInfo", "Server Info", "服务器信息", "伺服之訊"},
     {"serverInfo", "These values are returned by the server and cannot be edited here.", "这些值由服务端返回，当前页面仅供查看。",
      "此諸值皆服器所返，今頁但可觀之。"}, "info"},
}};
// clang-format on

const SectionText &sectionText(SettingsSection section) { return kSections[std::size_t(section)]; }

// Splits one of the table's comma lists, and gives an empty list for a null pointer, which rows
// use for "no options". Parts are not trimmed: "captcha,site key" yields "captcha" and "site key",
// but a blank written after a comma would become part of the next word and, for an option, part of
// its value.
QStringList commaList(const char *text)
{
    if (!text)
        return {};
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

} // namespace

// The English text alone decides whether there is help, whatever language is asked for. A help
// entry with only its Chinese texts filled in would therefore count as none. Rows without help,
// such as maxFileSize, give an empty string, unlike settingsSectionDescription(), which gives
// nullopt.
QString ServerSettingDescriptor::helpIn(const QString &language) const
{
    return help.en[0] == '\0' ? QString() : textIn(help, language);
}

// Builds a new list on each call, so keep the result in a variable when both ends of it are
// needed.
QStringList ServerSettingDescriptor::words() const { return commaList(searchWords); }

// Keeps the order written in the table: fileDownloadMode gives "redirect" and then "proxy". Rows
// without options give an empty list.
QStringList ServerSettingDescriptor::optionList() const { return commaList(options); }

// A view of the static array, not a copy. The array's size is spelled out in its type, so adding a
// row means raising that number too; a size larger than the number of rows would leave blank
// descriptors with a null key at the end of this view.
std::span<const ServerSettingDescriptor> serverSettingTable() { return kRows; }

// Looks a row up by its key, not by its wire name: "serverName" finds the first row, while
// "server_name" finds nothing and returns null. The comparison is exact, including case. Callers
// must test for null before using the result.
const ServerSettingDescriptor *settingDescriptor(const QString &key)
{
    for (const ServerSettingDescriptor &row : kRows) {
        if (key == QLatin1String(row.key))
            return &row;
    }
    return nullptr;
}

// Empty in two different cases: the key is unknown, or the row exists but has no wire name, as
// with emailEnabled and rateLimits. Use settingDescriptor() to tell them apart. The mapping cannot
// be reversed, because the nine feature switches all return "features".
std::optional<QString> settingWireName(const QString &key)
{
    const ServerSettingDescriptor *row = settingDescriptor(key);
    if (!row || !row->wireName)
        return std::nullopt;
    return QString::fromLatin1(row->wireName);
}

// Keeps table order, on which the pairing in layoutRows() depends. The visibility conditions of
// the rows are not tested here, so the result can still contain rows that are to stay hidden, such
// as the SMTP rows while email is off.
QList<const ServerSettingDescriptor *> rowsForServer(const ServerInfo *info)
{
    // Stays empty both when info is null and when the server lists no settings. The filter below
    // reads either case as "nothing known" and keeps the whole table instead of showing an empty
    // screen.
    QSet<QString> offered;
    if (info) {
        for (const ServerSettingSpec &spec : info->settings_spec)
            offered.insert(spec.key);
    }
    QList<const ServerSettingDescriptor *> out;
    for (const ServerSettingDescriptor &row : kRows) {
        // A row without a wire name cannot be checked against the server's list, so it is always
        // kept. With a list of just "captcha" and "features", the captcha row, the nine feature
        // switches and the rows without a wire name remain, while serverName is dropped.
        if (offered.isEmpty() || !row.wireName || offered.contains(QLatin1String(row.wireName)))
            out.append(&row);
    }
    return out;
}

// Gives the fixed identifier and not the translated title, so the result does not change with the
// language. settingsSectionNamed() accepts it back: S::auth gives "auth", and "auth" gives
// S::auth.
QString settingsSectionName(SettingsSection section) { return QString::fromLatin1(sectionText(section).name); }

// Matches the identifier exactly and in its own case. An unknown name gives nullopt rather than a
// default section, which leaves the fallback to the caller.
std::optional<SettingsSection> settingsSectionNamed(const QString &name)
{
    for (const SectionText &s : kSections) {
        if (name == QLatin1String(s.name))
            return s.section;
    }
    return std::nullopt;
}

QString settingsSectionTitle(SettingsSection section, const QString &language)
{
    return textIn(sectionText(section).title, language);
}

// Returns nullopt for a section without a description, so the caller can leave the line out
// altogether. The messages and files sections are such cases, while proxy returns the help text it
// shares with its switch.
std::optional<QString> settingsSectionDescription(SettingsSection section, const QString &language)
{
    // A reference into the static table, so the three texts are not copied for a test that often
    // ends here.
    const LocalizedText &d = sectionText(section).description;
    if (d.en[0] == '\0')
        return std::nullopt;
    return textIn(d, language);
}

// Returns an icon name, not a path or an image. The string is a literal, so the pointer stays
// valid and must not be freed.
const char *settingsSectionIcon(SettingsSection section) { return sectionText(section).icon; }

// Walks the visible rows once and joins a row only with the one right after it. In a wide window
// smtpHost and smtpPort, both in group "smtpServer", share a line, and smtpUseSsl follows on its
// own. Because it works on the visible list, a row whose partner is hidden gets a full line. A
// third neighbour in the same group would start a new line.
QList<QList<const ServerSettingDescriptor *>> layoutRows(const QList<const ServerSettingDescriptor *> &visible,
                                                         double width)
{
    QList<QList<const ServerSettingDescriptor *>> lines;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const ServerSettingDescriptor *row = visible[i];
        // Null at the last row, which therefore always ends up alone unless the row before it has
        // already taken it in.
        const ServerSettingDescriptor *next = i + 1 < visible.size() ? visible[i + 1] : nullptr;
        // The null tests are needed for more than validity: qstrcmp() treats two null pointers as
        // equal, so without them any two neighbouring rows without a group would be paired. The
        // names are compared as text because equal literals need not share an address. A width of
        // exactly kPairMinWidth already allows pairs.
        if (width >= kPairMinWidth && row->pairGroup && next && next->pairGroup
            && qstrcmp(row->pairGroup, next->pairGroup) == 0) {
            lines.append(QList<const ServerSettingDescriptor *>{row, next});
            // Steps over the partner in addition to the loop's own increment. After pairing rows 0
            // and 1 the loop continues at 2; without this, row 1 would appear a second time.
            ++i;
        } else {
            lines.append(QList<const ServerSettingDescriptor *>{row});
        }
    }
    return lines;
}

// Looks in the row's title, its section's title and its search words, in that order. Help texts
// are not searched, so "465" does not find the SMTP port. The query is used as one piece: "smtp
// port" matches the title "SMTP Port", but "port smtp" matches nothing.
bool matchesSettingSearch(const ServerSettingDescriptor &row, const QString &query, const QString &language)
{
    // Outer blanks are removed and both sides are lowercased before comparing, so " SMTP " and
    // "smtp" find the same rows.
    const QString q = query.trimmed().toLower();
    // An empty text is contained in every string, so without this test a blank query would match
    // every row. It matches none, and the caller has to treat a blank search field as "no search".
    if (q.isEmpty())
        return false;
    if (row.titleIn(language).toLower().contains(q))
        return true;
    // A hit on the section title brings in all rows of that section. In English, "token" matches
    // "Authentication & Tokens" and so also finds allowRegister, whose own title and words do not
    // contain it.
    if (settingsSectionTitle(row.section, language).toLower().contains(q))
        return true;
    // The search words do not depend on the display language, so "nginx" finds the reverse proxy
    // switch in a Chinese interface too. They also cover terms missing from the titles: "tls"
    // reaches smtpUseSsl only through them. The list is held in a variable because begin() and
    // end() must come from the same one.
    const QStringList words = row.words();
    return std::any_of(words.begin(), words.end(), [&q](const QString &w) { return w.toLower().contains(q); });
}

} // namespace pm
