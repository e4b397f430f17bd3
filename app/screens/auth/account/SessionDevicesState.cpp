// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionDevicesState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "models/DateTimeFormat.h"
#include "services/api/session/AccountSecurityApi.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QCoro/QCoroSignal>
#include <QSet>

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"title", "Session Devices", "登录设备", "登錄之設備"},
    {"devicesTab", "Devices", "设备", "設備"},
    {"sessionsTab", "Sessions", "会话", "會話"},
    {"retry", "Retry", "重试", "復試"},
    {"loggedIn", "Logged in", "已登录", "已登錄"},
    {"issuedAt", "Issued at", "签发于", "發於"},
    {"lastActive", "Last active", "最近活跃", "近動"},
    {"ip", "IP:", "IP：", "IP："},
    {"rename", "Rename", "重命名", "易名"},
    {"deviceName", "Device name", "设备名称", "設備之名"},
    {"deviceNameHint", "e.g. My iPhone", "例如：我的 iPhone", "如：吾之 iPhone"},
    {"deviceNameNote", "Leave empty to use the default device name", "留空则使用默认设备名称", "留空則用默認之名"},
    {"removed", "Device removed", "设备已移除", "設備已移除"},
    {"removeFailed", "Failed to remove device, please try again", "移除失败，请重试", "移除敗矣，請復試之"},
    {"renamed", "Device renamed", "重命名成功", "易名已成"},
    {"renameFailed", "Rename failed, please try again", "重命名失败，请重试", "易名敗矣，請復試之"},
    {"othersSignedOut", "All other sessions signed out", "已登出其他全部会话", "餘會話已出"},
    {"othersFailed", "Failed to sign out other sessions, please try again", "登出其他会话失败，请重试",
     "出餘會話敗矣，請復試之"},
    {"removeTitle", "Remove device?", "移除设备？", "移除設備乎？"},
    {"removeMessage", "This device will be signed out immediately. Sign in again to restore access.",
     "该设备的登录状态将立即失效，如需恢复需重新登录。", "此設備之登錄將即時失效，欲復須重登。"},
    {"remove", "Remove device", "移除设备", "移除設備"},
    {"signOutTitle", "Sign out all other sessions?", "登出其他全部会话？", "登出餘會話乎？"},
    {"signOutMessage", "All other devices will be signed out immediately. You will stay signed in on this device.",
     "其他所有设备将立即退出登录，当前设备保持登录状态。", "餘設備皆即出，惟此設備留登。"},
    {"signOutOthers", "Sign out all other sessions", "登出其他全部会话", "登出餘會話"},
    {"cancel", "Cancel", "取消", "罷"},
    {"renameTitle", "Rename device", "重命名设备", "易設備之名"},
    {"save", "Save", "保存", "存"},
    {"noJwt", "This server doesn't support JWT authentication. Device management is unavailable.",
     "当前服务器不支持 JWT 认证，无法管理设备", "此服器不支 JWT 認證，不能管設備"},
    {"empty", "No logged-in devices", "暂无已登录设备", "今無登錄之設備"},
    {"unlimited", "Unlimited", "不限", "不限"},
    {"current", "Current device", "当前设备", "當下之設備"},
    {"unknownDevice", "Unknown device", "未知设备", "未知之設備"},
    {"unknownPlatform", "Unknown platform", "未知平台", "未知之台"},
    {"web", "Web", "网页", "網頁"},
};

void snackbar(const char *key) { SnackbarService::instance().show(session_devices::text(QString::fromLatin1(key))); }

enum PlatformIcon : int {
    kWindows = icons::platformWindows,
    kMac = icons::platformMac,
    kLinux = icons::platformLinux,
    kAndroid = icons::platformAndroid,
    kIos = icons::platformIos,
    kWeb = icons::platformWeb,
    kGeneric = icons::platformGeneric,
};

QString subtitleTail(qint64 lastSeen)
{
    return session_devices::text(QStringLiteral("lastActive")) + u' '
        + formatRelativeTime(L10n::instance().language(), lastSeen, nowUs());
}

} // namespace

namespace session_devices {

QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }
QVariantMap texts() { return L10n::instance().texts(kTexts); }

QString platformLabel(qint64 platform, const QString &userAgent)
{
    switch (platform) {
    case 1: return QStringLiteral("Windows");
    case 2: return QStringLiteral("macOS");
    case 3: return QStringLiteral("Linux");
    case 4: return QStringLiteral("Android");
    case 5: return QStringLiteral("iOS");
    case 6: return text(QStringLiteral("web"));
    default: break;
    }
    const QString ua = userAgent.toLower();
    if (ua.contains(u"windows"))
        return QStringLiteral("Windows");
    if (ua.contains(u"macos") || ua.contains(u"mac os"))
        return QStringLiteral("macOS");
    if (ua.contains(u"linux"))
        return QStringLiteral("Linux");
    if (ua.contains(u"android"))
        return QStringLiteral("Android");
    if (ua.contains(u"iphone") || ua.contains(u"ipad") || ua.contains(u"ios"))
        return QStringLiteral("iOS");
    if (!ua.contains(u"mozilla"))
        return text(QStringLiteral("unknownPlatform"));
    return text(QStringLiteral("web"));
}

int platformIcon(qint64 platform, const QString &userAgent)
{
    switch (platform) {
    case 1: return kWindows;
    case 2: return kMac;
    case 3: return kLinux;
    case 4: return kAndroid;
    case 5: return kIos;
    case 6: return kWeb;
    case 0: break;
    default: return kGeneric;
    }
    // The browser test comes first here, unlike the label's rules.
    const QString ua = userAgent.toLower();
    if (ua.contains(u"mozilla"))
        return kWeb;
    if (ua.contains(u"windows"))
        return kWindows;
    if (ua.contains(u"macos") || ua.contains(u"mac os") || ua.contains(u"darwin"))
        return kMac;
    if (ua.contains(u"linux"))
        return kLinux;
    if (ua.contains(u"android"))
        return kAndroid;
    if (ua.contains(u"iphone") || ua.contains(u"ipad") || ua.contains(u"ios"))
        return kIos;
    return kGeneric;
}

QString absoluteTime(qint64 seconds) { return seconds < 1 ? QStringLiteral("—") : formatEpochSeconds(double(seconds)); }

} // namespace session_devices

DeviceRowModel::DeviceRowModel(QObject *parent)
    : RecordListModel(
        {{Qt::UserRole + 1, "name", [](const DeviceRow &r) { return QVariant(r.device.displayName()); }},
         {Qt::UserRole + 2, "platformLabel",
          [](const DeviceRow &r) { return QVariant(session_devices::platformLabel(r.device.platform, {})); }},
         {Qt::UserRole + 3, "platformIcon",
          [](const DeviceRow &r) {
              return QVariant(icons::glyph(char16_t(session_devices::platformIcon(r.device.platform, {}))));
          }},
         {Qt::UserRole + 4, "isCurrent", [](const DeviceRow &r) { return QVariant(r.isCurrent); }},
         {Qt::UserRole + 5, "sessionCount", [](const DeviceRow &r) { return QVariant(r.sessionCount); }},
         {Qt::UserRole + 6, "detail",
          [](const DeviceRow &r) {
              return QVariant(session_devices::text(QStringLiteral("sessionsTab")) + QStringLiteral(": ")
                              + QString::number(r.sessionCount) + QStringLiteral(" · ")
                              + subtitleTail(r.device.lastSeen));
          }}},
        [](const DeviceRow &r) { return r.device.deviceId; }, parent)
{}

SessionRowModel::SessionRowModel(QObject *parent)
    : RecordListModel(
        {{Qt::UserRole + 1, "name",
          [](const SessionEntry &s) {
              const QString name = s.displayName();
              return QVariant(name.isEmpty() ? session_devices::text(QStringLiteral("unknownDevice")) : name);
          }},
         {Qt::UserRole + 2, "platformLabel",
          [](const SessionEntry &s) { return QVariant(session_devices::platformLabel(s.platform, s.userAgent)); }},
         {Qt::UserRole + 3, "platformIcon",
          [](const SessionEntry &s) {
              return QVariant(icons::glyph(char16_t(session_devices::platformIcon(s.platform, s.userAgent))));
          }},
         {Qt::UserRole + 4, "isCurrent", [](const SessionEntry &s) { return QVariant(s.isCurrent); }},
         {Qt::UserRole + 5, "ip", [](const SessionEntry &s) { return QVariant(s.ip); }},
         {Qt::UserRole + 6, "detail",
          [](const SessionEntry &s) {
              QString line;
              if (!s.ip.isEmpty())
                  line = session_devices::text(QStringLiteral("ip")) + u' ' + s.ip + QStringLiteral(" · ");
              line += session_devices::text(QStringLiteral("issuedAt")) + u' '
                  + session_devices::absoluteTime(s.issuedAt) + QStringLiteral(" · ") + subtitleTail(s.lastSeen);
              return QVariant(line);
          }}},
        [](const SessionEntry &s) { return s.sessionId; }, parent)
{}

SessionDevicesState::SessionDevicesState(QObject *parent) : QObject(parent), m_deviceRows(this), m_sessionRows(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &SessionDevicesState::textsChanged);
}

void SessionDevicesState::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

QString SessionDevicesState::title() const
{
    const QString base = session_devices::text(QStringLiteral("title"));
    return m_targetUid && m_username ? base + QStringLiteral(" · ") + *m_username : base;
}

QString SessionDevicesState::sessionsHeader() const
{
    if (!m_sessions)
        return {};
    const QString limit = m_sessions->maxPerUser > 0 ? QString::number(m_sessions->maxPerUser)
                                                     : session_devices::text(QStringLiteral("unlimited"));
    return session_devices::text(QStringLiteral("loggedIn")) + u' ' + QString::number(m_sessions->sessions.size())
        + QStringLiteral(" / ") + limit;
}

bool SessionDevicesState::hasOtherSessions() const
{
    if (!m_sessions)
        return false;
    return std::any_of(m_sessions->sessions.begin(), m_sessions->sessions.end(),
                       [](const SessionEntry &s) { return !s.isCurrent; });
}

void SessionDevicesState::open(const QVariantMap &args)
{
    const QVariant uid = args.value(QStringLiteral("uid"));
    if (uid.typeId() == QMetaType::LongLong || uid.typeId() == QMetaType::Int)
        m_targetUid = uid.toLongLong();
    const QVariant name = args.value(QStringLiteral("username"));
    if (name.typeId() == QMetaType::QString)
        m_username = name.toString();
    emit changed();
    load();
}

void SessionDevicesState::load() { runDetached(runLoad(), QStringLiteral("SessionDevices.load")); }

QCoro::Task<void> SessionDevicesState::runLoad()
{
    QPointer self(this);
    m_loading = true;
    emit changed();
    // Both lists are asked for at once and shown together.
    auto sessions = api::listSessions(m_targetUid);
    auto devices = api::listDevices(m_targetUid);
    std::optional<SessionList> s = co_await std::move(sessions);
    std::optional<DeviceList> d = co_await std::move(devices);
    if (!self)
        co_return;
    apply(std::move(s), std::move(d));
}

void SessionDevicesState::apply(std::optional<SessionList> sessions, std::optional<DeviceList> devices)
{
    m_sessions = std::move(sessions);
    m_devices = std::move(devices);
    m_loading = false;
    QHash<QString, int> counts;
    QSet<QString> currentDevices;
    const QList<SessionEntry> sessionRows = m_sessions ? m_sessions->sessions : QList<SessionEntry>();
    for (const SessionEntry &s : sessionRows) {
        if (s.deviceId.isEmpty())
            continue;
        ++counts[s.deviceId];
        if (s.isCurrent)
            currentDevices.insert(s.deviceId);
    }
    QList<DeviceRow> deviceRows;
    if (m_devices) {
        for (const DeviceEntry &d : m_devices->devices)
            deviceRows.append(DeviceRow{d, counts.value(d.deviceId), currentDevices.contains(d.deviceId)});
    }
    m_deviceRows.setRows(deviceRows);
    m_sessionRows.setRows(sessionRows);
    emit changed();
}

void SessionDevicesState::setBusy(bool on)
{
    m_busy = on;
    emit changed();
}

QCoro::Task<bool> SessionDevicesState::confirm(QString title, QString message, QString confirmLabel, bool destructive)
{
    const QList<AlertAction> actions{
        AlertAction{session_devices::text(QStringLiteral("cancel")), false, false, false},
        AlertAction{confirmLabel, true, true, destructive},
    };
    const QVariant chosen = co_await AlertService::instance().showInfoAlert(std::move(message), std::move(title),
                                                                            actions);
    co_return chosen.isValid() && chosen.toBool();
}

void SessionDevicesState::removeDevice(int row)
{
    if (m_busy || row < 0 || row >= m_deviceRows.rowCount() || m_deviceRows.at(row).isCurrent)
        return;
    runDetached(runRemove(true, m_deviceRows.at(row).device.deviceId), QStringLiteral("SessionDevices.removeDevice"));
}

void SessionDevicesState::removeSession(int row)
{
    if (m_busy || row < 0 || row >= m_sessionRows.rowCount() || m_sessionRows.at(row).isCurrent)
        return;
    runDetached(runRemove(false, m_sessionRows.at(row).sessionId), QStringLiteral("SessionDevices.removeSession"));
}

QCoro::Task<void> SessionDevicesState::runRemove(bool device, QString id)
{
    QPointer self(this);
    const bool confirmed = co_await confirm(session_devices::text(QStringLiteral("removeTitle")),
                                            session_devices::text(QStringLiteral("removeMessage")),
                                            session_devices::text(QStringLiteral("remove")), false);
    if (!confirmed || !self || m_busy)
        co_return;
    setBusy(true);
    QCoro::Task<std::optional<bool>> request = device ? api::revokeDevice(id, m_targetUid)
                                                      : api::revokeSession(id, m_targetUid);
    const std::optional<bool> ok = co_await std::move(request);
    if (!self)
        co_return;
    setBusy(false);
    if (ok.value_or(false)) {
        snackbar("removed");
        load();
    } else {
        snackbar("removeFailed");
    }
}

void SessionDevicesState::signOutOthers()
{
    if (m_busy)
        return;
    runDetached(runSignOutOthers(), QStringLiteral("SessionDevices.signOutOthers"));
}

QCoro::Task<void> SessionDevicesState::runSignOutOthers()
{
    QPointer self(this);
    const bool confirmed = co_await confirm(session_devices::text(QStringLiteral("signOutTitle")),
                                            session_devices::text(QStringLiteral("signOutMessage")),
                                            session_devices::text(QStringLiteral("signOutOthers")), true);
    if (!confirmed || !self || m_busy)
        co_return;
    setBusy(true);
    const std::optional<bool> ok = co_await api::revokeAllOtherSessions(m_targetUid);
    if (!self)
        co_return;
    setBusy(false);
    if (ok.value_or(false)) {
        snackbar("othersSignedOut");
        load();
    } else {
        snackbar("othersFailed");
    }
}

void SessionDevicesState::renameDevice(int row)
{
    if (m_busy || row < 0 || row >= m_deviceRows.rowCount())
        return;
    const DeviceEntry &d = m_deviceRows.at(row).device;
    startRename(RenameTarget{true, d.deviceId}, d.label);
}

void SessionDevicesState::renameFromSession(int row)
{
    if (m_busy || row < 0 || row >= m_sessionRows.rowCount())
        return;
    const SessionEntry &s = m_sessionRows.at(row);
    if (s.deviceId.isEmpty()) {
        startRename(RenameTarget{false, s.sessionId}, s.label);
        return;
    }
    // The name belongs to the device; one the device list lacks is made from the session.
    QString label = s.label;
    if (m_devices) {
        for (const DeviceEntry &d : m_devices->devices) {
            if (d.deviceId == s.deviceId) {
                label = d.label;
                break;
            }
        }
    }
    startRename(RenameTarget{true, s.deviceId}, label);
}

void SessionDevicesState::startRename(RenameTarget target, const QString &label)
{
    m_pendingRename = std::move(target);
    emit renameDialogRequested(label);
}

void SessionDevicesState::finishRename(const QString &name)
{
    if (!m_pendingRename || m_busy)
        return;
    RenameTarget target = *std::exchange(m_pendingRename, std::nullopt);
    runDetached(runRename(std::move(target), name.trimmed().left(kRenameMaxLength)),
                QStringLiteral("SessionDevices.rename"));
}

void SessionDevicesState::cancelRename() { m_pendingRename.reset(); }

QCoro::Task<void> SessionDevicesState::runRename(RenameTarget target, QString name)
{
    QPointer self(this);
    setBusy(true);
    // For another user the target goes along, so an administrator never renames their own.
    QCoro::Task<std::optional<bool>> request = target.device ? api::updateDeviceLabel(target.id, name, m_targetUid)
                                                             : api::renameSession(target.id, name, m_targetUid);
    const std::optional<bool> ok = co_await std::move(request);
    if (!self)
        co_return;
    setBusy(false);
    if (ok.value_or(false)) {
        snackbar("renamed");
        load();
    } else {
        snackbar("renameFailed");
    }
}

void SessionDevicesState::back()
{
    if (m_router)
        m_router->pop();
}

} // namespace pm
