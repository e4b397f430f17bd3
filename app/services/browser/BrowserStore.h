// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "core/Service.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace pm::platform {
class PreferencesChannel;
}

namespace pm {

/// The preferences store could not be read or written.
class BrowserStoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The in-app browser's lasting lists: bookmarks (newest first), the visit history (most recent
/// first, at most kHistoryLimit) and the hosts that always open in the external browser. Each
/// operation reads the whole list from the preferences file, changes it and writes it back in one
/// go on the UI thread, so two operations never lose each other's change. Nothing is cached.
/// Entries are JSON objects kept as stored, so members a later version adds survive a rewrite.
class BrowserStore : public Service<BrowserStore> {
    friend class Service<BrowserStore>;

public:
    static constexpr int kHistoryLimit = 100;

    /// The objects of a stored array text, in order; anything else reads as an empty list.
    [[nodiscard]] static std::vector<Json> decodeEntryList(const QString &text);
    /// The texts of a stored array text, in order; anything else reads as an empty list.
    [[nodiscard]] static QStringList decodeTextList(const QString &text);

    /// An entry's address ("" when missing), title (the address when missing) and visit time.
    [[nodiscard]] static QString entryUrl(const Json &entry);
    [[nodiscard]] static QString entryTitle(const Json &entry);
    [[nodiscard]] static std::optional<qint64> entryVisitedAt(const Json &entry);

    // Every operation throws BrowserStoreFailure when the preferences store is unusable.
    [[nodiscard]] std::vector<Json> loadBookmarks() const;
    [[nodiscard]] std::vector<Json> loadHistory() const;
    [[nodiscard]] bool isBookmarked(const QString &url) const;
    void addBookmark(const QString &url, const QString &title);
    void removeBookmark(const QString &url);

    void addHistoryEntry(const QString &url, const QString &title);
    void removeHistoryEntry(const QString &url);
    /// No cutoff: the whole history goes. A cutoff (ms since the epoch): the entries visited at or
    /// after it go; older ones and those without a whole-number visit time stay.
    void clearHistory(std::optional<qint64> cutoffMs);
    /// The distinct hosts of the entries visited at or after the cutoff, most recent first.
    [[nodiscard]] QStringList historyHostsSince(qint64 cutoffMs) const;

    [[nodiscard]] QStringList loadAlwaysExternalDomains() const;
    [[nodiscard]] bool isAlwaysExternal(const QString &host) const;
    void addAlwaysExternalDomain(const QString &host);
    void removeAlwaysExternalDomain(const QString &host);

private:
    BrowserStore() = default;
    [[nodiscard]] static platform::PreferencesChannel &preferences();
    [[nodiscard]] static QString readText(QStringView key);
    static void writeText(QStringView key, const QString &text);
    static void writeEntries(QStringView key, const std::vector<Json> &entries);
    static void writeHosts(const QStringList &hosts);
    static void putFirst(QStringView key, Json entry, qsizetype limit);
};

} // namespace pm
