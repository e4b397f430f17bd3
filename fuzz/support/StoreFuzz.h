// SPDX-License-Identifier: GPL-3.0-or-later
// The message store as the store targets use it: one account, a fresh store per input, every
// file of the previous input removed.
#pragma once

#include "FuzzSupport.h"

#include "core/Json.h"
#include "core/Service.h"
#include "services/store/LocalMessageStore.h"

#include "AwaitTask.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace pm::fuzz {

inline const QString kStoreBaseUrl = QStringLiteral("https://chat.example.com/api");
inline constexpr qint64 kStoreUid = 42;

/// The store with its scope set, as after a sign-in.
inline LocalMessageStore &scopedStore()
{
    auto &store = LocalMessageStore::instance();
    if (!store.hasScope())
        store.setScope(kStoreBaseUrl, kStoreUid);
    return store;
}

/// The account's own database file.
inline QString ownDatabase()
{
    return LocalMessageStore::databaseFilePath(store::normalizeServerKey(kStoreBaseUrl), kStoreUid);
}

/// Drops the store (closing its connections) and removes every file it or the input left.
/// With PM_FUZZ_KEEP_DB=FILE set, the database the input left is copied there first: that is
/// how the database target's seeds were made from the backup target's.
inline void resetStore()
{
    ServiceRegistry::destroyAllForTests();
    const QString keep = qEnvironmentVariable("PM_FUZZ_KEEP_DB");
    if (!keep.isEmpty() && QFileInfo::exists(ownDatabase())) {
        QFile::remove(keep);
        QFile::copy(ownDatabase(), keep);
    }
    QDir(QFileInfo(ownDatabase()).absolutePath()).removeRecursively();
}

/// Runs a store task to its end; a failure the store reports is an answer, not a finding, but
/// a task that never ends is.
template <typename T>
std::optional<T> run(QCoro::Task<T> task)
{
    try {
        auto result = test::awaitTask(std::move(task), kTaskDeadlineMs);
        if (!result)
            fail("a store task never ended");
        return result;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

inline bool runVoid(QCoro::Task<void> task)
{
    auto finished = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await t;
        co_return true;
    };
    return run(finished(std::move(task))).has_value();
}

} // namespace pm::fuzz
