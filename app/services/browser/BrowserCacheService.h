// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace pm {

/// Measures and empties the app's rendering cache for the storage page: the in-memory image
/// cache plus the "cache" folder in the application-support folder. It never fails to its
/// callers: a step that fails counts as nothing or is skipped. File work runs on a worker.
class BrowserCacheService : public Service<BrowserCacheService> {
    friend class Service<BrowserCacheService>;
    BrowserCacheService() = default;

public:
    /// Bytes held: the image cache's (0, as the toolkit does not report it) plus every file below
    /// the cache folder, links not followed.
    QCoro::Task<qint64> size();
    /// Empties the image cache, then deletes each direct child of the cache folder; an entry that
    /// cannot be deleted is skipped.
    QCoro::Task<void> clear();
    /// The cache folder, made with its parents when missing; none when that fails.
    QCoro::Task<std::optional<QString>> cacheDirectory();
};

} // namespace pm
