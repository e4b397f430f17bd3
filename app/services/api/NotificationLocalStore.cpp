// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationLocalStore.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

#include <QUrl>

#include <stdexcept>

namespace pm {

namespace {

// Keeps a bounded copy of the notification inbox as JSON text in the preferences store, under a
// key built from the server's origin and the user id, so accounts stay apart. Saving goes from
// list to text to store, and loading takes the same path back. Both catch exceptions and log a
// warning, so a storage failure costs the cached copy and does not reach the caller.
platform::PreferencesChannel *preferences()
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    // Throwing sends an unavailable store into the same handlers in save() and load() as other
    // failures.
    if (!prefs || !prefs->isAvailable())
        throw std::runtime_error("the preferences store is not available");
    return prefs;
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    // With an unknown scheme the origin ends in ":0" unless the URL names a port itself.
    return 0;
}

} // namespace

std::optional<QString> NotificationLocalStore::scopeOrigin(const QString &baseUrl)
{
    const QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const int port = url.port(defaultPort(url.scheme()));
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') + QString::number(port);
}

QString NotificationLocalStore::cacheKey(const QString &baseUrl, qint64 uid)
{
    return QStringLiteral("pellmar_notification_cache/") + scopeOrigin(baseUrl).value_or(baseUrl) + QLatin1Char('/')
        + QString::number(uid);
}

std::optional<QString> NotificationLocalStore::lastFetchTimeKey(const QString &baseUrl, qint64 uid)
{
    // There is no fallback to the raw base URL here, unlike in cacheKey(), so callers must handle
    // a missing key.
    const std::optional<QString> origin = scopeOrigin(baseUrl);
    if (!origin)
        return std::nullopt;
    return QStringLiteral("notif_last_fetch_time:") + *origin + QLatin1Char(':') + QString::number(uid);
}

QString NotificationLocalStore::cacheText(const QList<ServerNotification> &entries)
{
    Json list = Json::array();
    // The cut keeps the front of the list, so callers must pass the newest entries first: of 350
    // entries, indexes 0 to 299 are written.
    const qsizetype count = std::min(entries.size(), kMaxEntries);
    for (qsizetype i = 0; i < count; ++i)
        list.push_back(entries.at(i).toJson());
    return json::dumpString(list);
}

QList<ServerNotification> NotificationLocalStore::readCacheText(const QString &text)
{
    QList<ServerNotification> entries;
    if (text.isEmpty())
        return entries;
    const std::optional<Json> value = json::parse(text);
    if (!value || !value->is_array())
        return entries;
    entries.reserve(static_cast<qsizetype>(value->size()));
    for (const Json &item : *value) {
        if (!item.is_object())
            continue;
        const auto event = item.find("event");
        // The type is tested before get_ref, which throws when the value is not a string.
        if (event == item.end() || !event->is_string() || event->get_ref<const std::string &>().empty())
            continue;
        // An entry that does not read is skipped on its own, so one damaged entry does not cost
        // the rest of the cache.
        if (std::optional<ServerNotification> n = ServerNotification::fromJson(item))
            entries.append(std::move(*n));
    }
    return entries;
}

void NotificationLocalStore::save(const QString &baseUrl, qint64 uid, const QList<ServerNotification> &entries)
{
    try {
        // A refused write is turned into an exception so that it is logged in the same place as a
        // missing store.
        if (!prefs::rawSet(*preferences(), cacheKey(baseUrl, uid), cacheText(entries)))
            throw std::runtime_error("the preferences store refused the value");
    } catch (...) {
        appLogger().warning(QStringLiteral("NotificationLocalStore.save failed: ") + currentFailureText());
    }
}

QList<ServerNotification> NotificationLocalStore::load(const QString &baseUrl, qint64 uid) const
{
    try {
        const std::optional<QString> text = prefs::asText(prefs::rawValue(*preferences(), cacheKey(baseUrl, uid)));
        // No stored text gives an empty list without a warning, as for an account that has not
        // been cached yet.
        return text ? readCacheText(*text) : QList<ServerNotification>{};
    } catch (...) {
        appLogger().warning(QStringLiteral("NotificationLocalStore.load failed: ") + currentFailureText());
        return {};
    }
}

} // namespace pm
