// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExternalSignInTexts.h"

namespace pm {

namespace {
const LocalizedText kTexts[] = {
    // Flow messages.
    {"extNetwork", "Network error, please try again", "网络错误，请重试", "網絡有誤，請重試"},
    {"extExchangeFailed", "Could not exchange the ticket for a login token. Please retry.",
     "临时票据换取登录凭证失败，请重试", "以暫符易登入之符未成，請重試"},
    {"extNoLoopback", "This authorization server cannot hand the result back automatically",
     "当前授权服务器不支持自动回传", "今授權服器未支持自動回傳"},
    // The channel picker.
    {"pickerTitle", "Choose how to sign in", "选择登录方式", "擇登入之途"},
    {"pickerInApp", "In-app browser", "应用内浏览器", "應用內瀏覽器"},
    {"pickerInAppNote", "Finish signing in without leaving the app", "不离开本应用即可完成登录", "不出應用而畢其登"},
    {"pickerBrowser", "System browser", "系统浏览器", "系統瀏覽器"},
    {"pickerBrowserNote",
     "Reuses the account already signed in to your browser; Google and others block in-app sign-in",
     "复用浏览器里已登录的账号；Google 等平台会阻止应用内登录", "復用瀏覽器已登之帳；Google 等阻應用內登入"},
    {"pickerManual", "Enter ticket manually", "手动输入票据", "手動輸入票據"},
    {"pickerManualNote",
     "Fallback when the automatic hand-back fails: copy the one-time ticket from the authorization page",
     "自动回传失败时的兜底：把授权页上的一次性票据复制回来", "自動回傳失敗時嘅後備：將授權頁上嘅一次性票據複製返嚟"},
    // The manual ticket dialog.
    {"manualTitle", "Enter ticket manually", "手动输入票据", "手動輸入票據"},
    {"manualNote", "Copy the one-time ticket from the authorization page and paste it here to finish signing in.",
     "在授权页面复制一次性票据，粘贴到这里完成登录。", "喺授權頁面複製一次性票據，貼到呢度完成登入。"},
    {"manualNoteOpen",
     "Tap “Open authorization page” below to sign in; the page then shows a one-time ticket (authorization token). "
     "Copy it and paste it into the field below.",
     "先点下面的「打开授权页」完成登录，页面会显示一次性票据（授权 Token）；复制后粘贴到下方输入框即可完成登录。",
     "先撳下面「開啟授權頁」完成登入，頁面會顯示一次性票據（授權 Token）；複製後貼到下面嘅輸入框就搞掂。"},
    {"manualOpen", "Open authorization page", "打开授权页", "開啟授權頁"},
    {"manualOpenFailed", "Could not open the authorization page. Allow pop-ups for this site and try again.",
     "没能打开授权页，请允许本站显示弹窗后重试", "開唔到授權頁，請准許本站開彈窗後再試"},
    {"manualField", "One-time ticket (authorization token)", "一次性票据（授权 Token）", "一次性票據（授權 Token）"},
    {"manualPaste", "Paste from clipboard", "从剪贴板粘贴", "從剪貼簿貼上"},
    {"manualContinue", "Continue", "继续登录", "繼續登入"},
    {"manualCancel", "Cancel", "取消", "取消"},
    {"manualNoTicket", "No usable ticket in the clipboard", "剪贴板里没有可用的票据", "剪貼簿冇可用嘅票據"},
    // The web page's banner has no other variants.
    {"webBlocked", "已拦截非 Web 协议跳转：", "已拦截非 Web 协议跳转：", "已拦截非 Web 协议跳转："},
    {"webClose", "Close", "关闭", "關閉"},
};
} // namespace

std::span<const LocalizedText> externalSignInTexts() { return kTexts; }

} // namespace pm
