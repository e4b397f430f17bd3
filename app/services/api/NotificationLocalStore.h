// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/ServerNotification.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// The inbox as last seen, per server and user, in the preferences store: something to show
/// before the first reply and while the server cannot be reached. It keeps no state of its own.
class NotificationLocalStore : public Service<NotificationLocalStore> {
    friend class Service<NotificationLocalStore>;
    NotificationLocalStore() = default;

public:
    static constexpr qsizetype kMaxEntries = 300;

    /// Scheme, "://", host, ":" and the port (the scheme's default when none is given); none when
    /// the base URL has no scheme or host.
    [[nodiscard]] static std::optional<QString> scopeOrigin(const QString &baseUrl);
    /// "pellmar_notification_cache/<origin>/<uid>"; the base URL itself stands for an origin it has none of.
    [[nodiscard]] static QString cacheKey(const QString &baseUrl, qint64 uid);
    /// "notif_last_fetch_time:<origin>:<uid>", none when the base URL has no origin.
    [[nodiscard]] static std::optional<QString> lastFetchTimeKey(const QString &baseUrl, qint64 uid);

    /// The cache's text: its first 300 entries as one JSON array of flat maps.
    [[nodiscard]] static QString cacheText(const QList<ServerNotification> &entries);
    /// The entries of a cache text in their order: anything but a JSON array gives none, and
    /// entries without an event or that do not read are skipped.
    [[nodiscard]] static QList<ServerNotification> readCacheText(const QString &text);

    /// Writes the first 300 entries (newest first, as given); a failure is logged, not retried.
    void save(const QString &baseUrl, qint64 uid, const QList<ServerNotification> &entries);
    /// The stored entries in their order; entries without an event or that do not read are skipped.
    [[nodiscard]] QList<ServerNotification> load(const QString &baseUrl, qint64 uid) const;
};

} // namespace pm
