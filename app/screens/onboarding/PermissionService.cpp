// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionService.h"

#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "shell/theme/IconNames.h"

namespace pm {

namespace {

// Turns permission kinds and statuses into log names, texts and icons, and forwards permission
// questions to a replaceable backend. Two static tables hold the wording, and the enum value is
// the row index, so rows and enumerators must stay in the same order. The free functions look up a
// row and, for display texts, pick the current language. The service calls each take a copy of the
// backend function before waiting, and give a fixed answer when that function is empty.
struct KindRow {
    const char *member;
    char16_t icon;
    LocalizedText title;
    LocalizedText purpose;
};

const KindRow &kindRow(PmPermissionKind kind)
{
    static const KindRow rows[] = {
        {"notification",
         icons::notifications,
         {"", "Notifications", "通知", "知會"},
         {"", "New message alerts; in-app banners still work without it.", "接收新消息提醒；未授权时仅显示应用内横幅。",
          "新信之告；未許則止見應用內之橫幅。"}},
        {"batteryOptimization",
         icons::batteryFull,
         {"", "Battery optimization", "电池优化", "電池省電"},
         {"", "Keeps the background connection alive for timely messages.", "保持后台连接，及时收到消息。",
          "維後臺之連，信至即達。"}},
        {"camera",
         icons::camera,
         {"", "Camera", "相机", "鏡"},
         {"", "Take avatars, send photos and scan QR codes.", "拍摄头像、发送照片与扫描二维码。",
          "攝像、發圖、掃碼。"}},
        {"microphone",
         icons::mic,
         {"", "Microphone", "麦克风", "話筒"},
         {"", "Record voice messages and voice calls.", "录制语音消息与语音通话。", "錄語音、通語音。"}},
    };
    // There is no range check: camera is 2 and takes the third row, so a new kind needs its row at
    // the matching position.
    return rows[static_cast<int>(kind)];
}

const LocalizedText &statusRow(PmPermissionStatus status)
{
    static const LocalizedText rows[] = {
        {"granted", "Granted", "已授权", "已許"},
        {"denied", "Not granted", "未授权", "未許"},
        {"permanentlyDenied", "Denied, enable in system settings", "已拒绝，需在系统设置中开启",
         "已拒，須於系統設中開之"},
        {"restricted", "Restricted by system", "受系统限制", "為系統所限"},
        {"notApplicable", "Not supported on this platform", "当前平台不支持", "此臺弗與"},
        {"unknown", "Unknown", "未知", "未詳"},
    };
    // Indexed the same way: restricted is 3 and takes the fourth row.
    return rows[static_cast<int>(status)];
}

// The language is read at the time of the call, so a caller that keeps the result must ask again
// after a language change, as the permission page does on textsChanged().
QString pick(const LocalizedText &t) { return textIn(t, L10n::instance().language()); }

} // namespace

QString printed(PmPermissionKind kind)
{
    return QStringLiteral("PmPermissionKind.") + QLatin1String(kindRow(kind).member);
}
QString printed(PmPermissionStatus status)
{
    // The row's key doubles as the enumerator's name in the log, so changing a key changes the log
    // lines.
    return QStringLiteral("PmPermissionStatus.") + QLatin1String(statusRow(status).key);
}
QString permissionTitle(PmPermissionKind kind) { return pick(kindRow(kind).title); }
QString permissionPurpose(PmPermissionKind kind) { return pick(kindRow(kind).purpose); }
QString permissionStatusText(PmPermissionStatus status) { return pick(statusRow(status)); }
QString permissionIcon(PmPermissionKind kind) { return icons::glyph(kindRow(kind).icon); }

QCoro::Task<PmPermissionStatus> PermissionService::statusOf(PmPermissionKind kind)
{
    // Calling an empty std::function throws std::bad_function_call, so this test has to come
    // before the call.
    if (!m_backend.statusOf)
        co_return PmPermissionStatus::notApplicable;
    const Answer answer = m_backend.statusOf; // the frame keeps its own copy while it waits
    const PmPermissionStatus status = co_await answer(kind);
    co_return status;
}

QCoro::Task<PmPermissionStatus> PermissionService::request(PmPermissionKind kind)
{
    if (!m_backend.request)
        co_return PmPermissionStatus::notApplicable;
    // Copied for the same reason as in statusOf(): if the answer is a coroutine lambda, its
    // captures live in the function object, and a setBackend() during the wait would destroy them.
    const Answer answer = m_backend.request;
    const PmPermissionStatus status = co_await answer(kind);
    co_return status;
}

QCoro::Task<bool> PermissionService::openAppSettings()
{
    if (!m_backend.openAppSettings)
        co_return false;
    const auto open = m_backend.openAppSettings;
    try {
        // Awaited inside the try, so an exception raised during the wait is caught as well; after
        // logging, control falls through to the false below.
        co_return co_await open();
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("Failed to open app settings"), QString::fromUtf8(e.what()));
    }
    co_return false;
}

} // namespace pm
