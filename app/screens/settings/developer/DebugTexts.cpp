// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugTexts.h"

#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"back", "Back", "返回", "返"},
    {"title", "Debug Options", "调试选项", "調試之項"},
    {"logsTitle", "Debug Logs", "调试日志", "調試日誌"},
    {"logsSubtitle", "View application logs", "查看应用运行日志", "覽應用之運行日誌"},
    {"notifyTitle", "Notification Test", "通知测试", "通知之試"},
    {"notifySubtitle", "Trigger each in-app and system notification type", "触发各种应用内通知和系统通知",
     "觸發諸類應用內通知與系統通知"},
    {"markdownTitle", "Markdown Test", "Markdown 测试", "Markdown 試"},
    {"markdownSubtitle", "Type Markdown and preview the rendered result", "输入 Markdown 并实时预览渲染结果",
     "輸 Markdown 而即觀其所渲之果"},
    {"apiTitle", "API Test", "API 测试", "API 試"},
    {"apiSubtitle", "Send API requests to the server and inspect the responses",
     "直接向服务器发送 API 请求，查看请求和响应的详细信息。", "手動發 API 請求以測試與服器之互動"},
    {"infoDialogTitle", "Custom Info Dialog", "自定义信息框", "自定訊息框"},
    {"infoDialogSubtitle", "Preview the reusable info dialog with caller-defined actions",
     "预览支持调用方自定义按钮的可复用信息框", "預觀可為調者自定鈕之複用訊息框"},
    {"errorDialogTitle", "Custom Error Dialog", "自定义错误框", "自定誤框"},
    {"errorDialogSubtitle", "Preview the reusable error dialog with caller-defined actions",
     "预览支持调用方自定义按钮的可复用错误框", "預觀可為調者自定鈕之複用誤框"},
    {"clearTitle", "Clear Message Database", "清空消息数据库", "清空消息庫"},
    {"clearSubtitle", "Delete all locally cached messages from this client.", "删除此客户端本地缓存的所有消息。",
     "刪除此客戶端本地所緩之消息。"},
    {"forceUpdateTitle", "Force update flow", "强制触发更新流程", "強行更新之程"},
    {"forceUpdateSubtitle", "Runs the update prompt and download flow even when this build is already the latest",
     "即使当前已是最新版本，也走一遍更新提示与下载流程", "雖已為最新，亦行更新之示與下載"},
    {"serverProfileTitle", "Server Profile Updated", "服务器配置已更新", "服器配置已更"},
    {"serverProfileMessage", "A refreshed server profile is available. Choose what to do next.",
     "检测到新的服务器配置，请选择下一步操作。", "察得新服器配置，請擇次步之操。"},
    {"syncFailedTitle", "Message Sync Failed", "消息同步失败", "消息同步未成"},
    {"syncFailedMessage",
     "The current sync task did not finish successfully. You can retry now or open settings to inspect the "
     "connection.",
     "当前同步任务未成功完成，你可以立即重试，或打开设置检查连接状态。",
     "今同步之務未成，君可即復試，或啟設置以察連接。"},
    {"clearQuestionTitle", "Clear Message Database?", "清空消息数据库？", "清空消息庫？"},
    {"clearQuestion", "All locally cached messages will be deleted. Server messages are not affected.",
     "所有本地缓存的消息都会被删除，服务器上的消息不受影响。", "本地所緩之消息皆將刪除，服器之消息不受影響。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"close", "Close", "关闭", "閉"},
    {"settings", "Settings", "设置", "設"},
    {"retry", "Retry", "重试", "重試"},
    {"clear", "Clear", "清除", "清"},
    {"cleared", "Message database cleared.", "消息数据库已清空。", "消息庫已清空。"},
    {"selectedAction", "Selected action: ", "已选择操作：", "已擇操："},
    // The notification test page.
    {"inAppButton", "Trigger in-app notification", "触发应用内通知", "觸發應用內通知"},
    {"systemButton", "Trigger system notification", "触发系统通知", "觸發系統通知"},
    {"testBody", "This test notification verifies rendering, queueing, and navigation.",
     "这是一条用于验证通知显示、队列和点击路由的测试通知。", "此乃用以驗通知之顯、列與路由之試訊。"},
    {"systemFailed", "System notifications are not initialized or supported on this platform.",
     "系统通知尚未初始化或当前平台不支持。", "系統通知未初始化，或今平台不支持。"},
    {"samplePrivate", "Private Message", "私聊消息", "私聊消息"},
    {"sampleGroup", "Group Message", "群聊消息", "群聊消息"},
    {"sampleAnnouncement", "Announcement", "公告通知", "公告通知"},
    {"sampleForum", "Forum Notification", "论坛通知", "論壇通知"},
    {"sampleInvitation", "Invitation", "邀请通知", "邀請通知"},
    {"sampleGeneral", "General Notification", "通用通知", "通用通知"},
    // The log viewer.
    {"logsFilter", "Filter", "筛选", "篩"},
    {"logsLevelAll", "All levels", "全部级别", "諸級"},
    {"logsCopy", "Copy", "复制", "複製"},
    {"logsCopied", "Logs copied", "日志已复制", "日誌已複製"},
    {"logsClear", "Clear", "清除", "清"},
    {"logsEmpty", "No log entries", "没有日志", "無日誌"},
    // The API test page.
    {"apiLine", "Send API requests to the server and inspect the responses",
     "直接向服务器发送 API 请求，查看请求和响应的详细信息。", "手動發 API 請求以測試與服器之互動"},
    {"endpoint", "Endpoint", "端点", "端點"},
    {"endpointHelp", "Example: /auth/login", "例如：/auth/login", "如：/auth/login"},
    {"method", "Request Method", "请求方法", "請求之法"},
    {"credentials", "Include current login credentials", "附带当前登录凭据", "附今所登之據"},
    {"credentialsOn", "Append the current uid and password to the submitted parameters.",
     "会把当前 uid 和 password 追加到本次提交的参数中。", "自加今之 uid 與 password 於今次所提交之參。"},
    {"credentialsMissing", "Current login credentials are unavailable.", "当前没有可用的登录凭据。",
     "今無可用之登據。"},
    {"token", "Attach JWT token", "携带 JWT Token", "攜 JWT Token"},
    {"tokenOn", "Attaches the current JWT in JWT sessions; turn off to test auth-free requests like login.",
     "JWT 会话中自动携带 token；关闭后可用于测试登录等免认证请求。",
     "JWT 會話中自攜 token；閉之可試登入等不需認證之請求。"},
    {"tokenOff", "Only available in JWT sessions.", "仅在 JWT 会话中可用。", "唯 JWT 會話可用。"},
    {"encrypt", "Encrypt request body", "加密请求体", "密請求之體"},
    {"encryptPost", "When enabled, POST requests use the Pellmar encrypted payload format.",
     "开启后，POST 请求会使用 Pellmar 的加密载荷格式发送。", "啟之，POST 請求將以 Pellmar 之密荷格式發之。"},
    {"encryptGet", "GET requests are sent without encryption.", "GET 请求不会启用加密。", "GET 請求不行加密。"},
    {"queryParameters", "Query Parameters", "查询参数", "詢參"},
    {"requestBody", "Request Body", "请求体", "請求之體"},
    {"hintGet", "Enter a JSON object used as GET query parameters", "请输入作为 GET 查询参数的 JSON 对象",
     "請輸作 GET 詢參之 JSON 之象"},
    {"hintPost", "Enter a JSON object used as the POST request body", "请输入作为 POST 请求体的 JSON 对象",
     "請輸作 POST 請求體之 JSON 之象"},
    {"send", "Send Request", "发送请求", "發請求"},
    {"noEndpoint", "Please enter an endpoint.", "请输入端点。", "請輸端點。"},
    {"noCredentials", "No current login credentials were found.", "未找到当前登录凭据。", "未得今之登據。"},
    {"badBody", "Request body must be a JSON object.", "请求体必须是 JSON 对象。", "請求之體須為 JSON 之象。"},
    {"badEndpoint", "The endpoint must be a path on the signed-in server, such as /auth/login.",
     "端点必须是当前服务器上的路径，例如 /auth/login。", "端點須為今服器之路，如 /auth/login。"},
    {"credentialsInUrl", "Credentials are never sent in a URL: use POST.", "登录凭据不会放进网址中发送：请使用 POST。",
     "登據不入網址：請用 POST。"},
    {"credentialsInClear", "Credentials are sent unencrypted only over HTTPS: turn on encryption.",
     "仅在 HTTPS 下才会不加密发送登录凭据：请开启加密。", "唯 HTTPS 方可不密而發登據：請啟加密。"},
    {"result", "Result", "返回结果", "返回之果"},
    {"resultLine", "Inspect the submitted parameters and the server response.", "查看本次提交的参数以及服务器返回。",
     "觀今次所提交之參與服器之返。"},
    {"noResult", "Send a request to view the submitted parameters and response.",
     "发送请求后，这里会显示提交参数和返回值。", "發請求後，此將示所提交之參與返回之值。"},
    {"status", "Status", "状态", "狀"},
    {"unavailable", "Unavailable", "不可用", "不可"},
    {"requestUrl", "Request URL", "请求地址", "請求之址"},
    {"requestPayload", "Request Payload", "请求载荷", "請求之荷"},
    {"encodedBody", "Encoded Request Body", "编码后的请求体", "已編碼之請求體"},
    {"decrypted", "Decrypted Response", "解密后的返回值", "解後之返值"},
    {"raw", "Raw Response", "原始返回值", "原返值"},
    {"error", "Error", "错误信息", "誤訊"},
    // The Markdown test page.
    {"markdownInput", "Markdown Input", "Markdown 输入", "Markdown 之輸"},
    {"markdownHint", "Enter Markdown here", "在这里输入 Markdown", "於此輸 Markdown"},
    {"previewTitle", "Rendered Preview", "渲染预览", "渲染之觀"},
    {"previewLine", "The preview updates as you edit the Markdown source.", "预览会随着 Markdown 内容变更实时更新。",
     "所觀將隨 Markdown 之文而即更。"},
    {"previewEmpty", "Rendered content will appear here.", "渲染结果会显示在这里。", "渲染之果將見於此。"},
};

} // namespace

QString debugText(const char *key) { return L10n::instance().text(kTexts, QString::fromLatin1(key)); }

QVariantMap debugTexts() { return L10n::instance().texts(kTexts); }

QString markdownTestSample()
{
    return QStringLiteral("# Markdown Test\n"
                          "\n"
                          "Type **Markdown** here and preview the rendered result.\n"
                          "\n"
                          "- Lists\n"
                          "- `inline code`\n"
                          "- [Links](https://example.org)\n"
                          "\n"
                          "> Quote\n"
                          "\n"
                          "```json\n"
                          "{\n"
                          "  \"hello\": \"Pellmar\"\n"
                          "}\n"
                          "```\n");
}

} // namespace pm
