// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserStore.h"

#include "BrowserPrefs.h"
#include "UrlHost.h"
#include "core/Clock.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QUrl>

#include <algorithm>

namespace pm {

namespace {

// Reads and writes three browser lists as JSON array text, one preferences key per list. A change
// takes one path: readText gets the text, a decoder turns it into a list, the method edits that
// copy, and writeEntries or writeHosts sends the whole array back through writeText. Nothing is
// kept between calls, so a later load sees what was last written. Damaged text reads as an empty
// list, while an unusable store or a failed write throws BrowserStoreFailure. The four names below
// are the member names inside stored entries, so renaming one makes existing entries read as
// lacking that member.
const std::string kUrl = "url";
const std::string kTitle = "title";
const std::string kAddedAt = "addedAt";
const std::string kVisitedAt = "visitedAt";

bool visitedSince(const Json &entry, qint64 cutoffMs)
{
    // An entry without a visit time counts as not visited since the cutoff, so clearHistory keeps
    // it and historyHostsSince skips it. The bound is inclusive: with cutoff 1000, 1000 matches
    // and 999 does not.
    const std::optional<qint64> at = BrowserStore::entryVisitedAt(entry);
    return at && *at >= cutoffMs;
}

/// A stored list's array, empty for anything that is not one.
Json storedArray(const QString &text)
{
    // Empty text is what readText gives for an unset key, so it skips the parser and ends as an
    // empty array below.
    std::optional<Json> parsed = text.isEmpty() ? std::nullopt : json::parse(text);
    return parsed && parsed->is_array() ? std::move(*parsed) : Json::array();
}

void dropUrl(std::vector<Json> &entries, const QString &url)
{
    std::erase_if(entries, [&](const Json &e) { return BrowserStore::entryUrl(e) == url; });
}

} // namespace

std::vector<Json> BrowserStore::decodeEntryList(const QString &text)
{
    std::vector<Json> entries;
    for (const Json &element : storedArray(text)) {
        // Elements that are not objects are skipped here, and since the editing methods write back
        // this filtered list, they vanish from the store at the next change.
        if (element.is_object())
            entries.push_back(element);
    }
    return entries;
}

QStringList BrowserStore::decodeTextList(const QString &text)
{
    QStringList texts;
    for (const Json &element : storedArray(text)) {
        if (element.is_string())
            texts.append(json::toQt(element.get<std::string>()));
    }
    return texts;
}

QString BrowserStore::entryUrl(const Json &entry) { return json::string(entry, kUrl).value_or(QString()); }

QString BrowserStore::entryTitle(const Json &entry)
{
    const std::optional<QString> title = json::string(entry, kTitle);
    // Only a missing title falls back to the address; a title stored as empty text is returned
    // empty.
    return title ? *title : entryUrl(entry);
}

std::optional<qint64> BrowserStore::entryVisitedAt(const Json &entry) { return json::integer(entry, kVisitedAt); }

platform::PreferencesChannel &BrowserStore::preferences()
{
    // Looked up again on each call rather than held, so a channel that becomes unavailable is
    // noticed at the next operation.
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    if (!prefs || !prefs->isAvailable())
        throw BrowserStoreFailure("BrowserStore: no preferences store");
    return *prefs;
}

QString BrowserStore::readText(QStringView key)
{
    // A value of another type is as damaged as bad JSON: it reads empty and the next write replaces it.
    return prefs::get(preferences(), prefs::Pref<QString>{key}).value_or(QString());
}

void BrowserStore::writeText(QStringView key, const QString &text)
{
    // The public editing methods return nothing, so the exception is the only sign a caller gets
    // that its change was not stored.
    if (!prefs::set(preferences(), prefs::Pref<QString>{key}, text))
        throw BrowserStoreFailure("BrowserStore: could not write " + key.toString().toStdString());
}

void BrowserStore::writeEntries(QStringView key, const std::vector<Json> &entries)
{
    Json array = Json::array();
    for (const Json &e : entries)
        array.push_back(e);
    writeText(key, json::dumpString(array));
}

// Shared by bookmarks and history: moves an address to the front with fresh data, or adds it
// there. A limit of 0 means no limit.
void BrowserStore::putFirst(QStringView key, Json entry, qsizetype limit)
{
    std::vector<Json> entries = decodeEntryList(readText(key));
    // Must run before the insert, or it would drop the new entry too, and before the move, which
    // empties the entry whose address it reads. The old object for this address is replaced whole,
    // not merged.
    dropUrl(entries, entryUrl(entry));
    entries.insert(entries.begin(), std::move(entry));
    // The oldest entries sit at the end, so cutting the tail drops them. With 100 stored and a new
    // address, 101 become 100; a repeat visit stays at 100 and loses nothing.
    if (limit > 0 && qsizetype(entries.size()) > limit)
        entries.resize(size_t(limit));
    writeEntries(key, entries);
}

std::vector<Json> BrowserStore::loadBookmarks() const { return decodeEntryList(readText(prefs::browserBookmarks.key)); }

std::vector<Json> BrowserStore::loadHistory() const { return decodeEntryList(readText(prefs::browserHistory.key)); }

bool BrowserStore::isBookmarked(const QString &url) const
{
    const std::vector<Json> bookmarks = loadBookmarks();
    return std::any_of(bookmarks.begin(), bookmarks.end(), [&](const Json &e) { return entryUrl(e) == url; });
}

void BrowserStore::addBookmark(const QString &url, const QString &title)
{
    Json entry = Json::object();
    entry[kUrl] = json::toStd(url);
    entry[kTitle] = json::toStd(title);
    entry[kAddedAt] = nowMs();
    putFirst(prefs::browserBookmarks.key, std::move(entry), 0);
}

void BrowserStore::removeBookmark(const QString &url)
{
    std::vector<Json> bookmarks = loadBookmarks();
    dropUrl(bookmarks, url);
    writeEntries(prefs::browserBookmarks.key, bookmarks);
}

void BrowserStore::addHistoryEntry(const QString &url, const QString &title)
{
    Json entry = Json::object();
    entry[kUrl] = json::toStd(url);
    entry[kTitle] = json::toStd(title);
    entry[kVisitedAt] = nowMs();
    putFirst(prefs::browserHistory.key, std::move(entry), kHistoryLimit);
}

void BrowserStore::removeHistoryEntry(const QString &url)
{
    std::vector<Json> history = loadHistory();
    dropUrl(history, url);
    writeEntries(prefs::browserHistory.key, history);
}

void BrowserStore::clearHistory(std::optional<qint64> cutoffMs)
{
    // Without a cutoff the key itself is removed, without reading or decoding the list first;
    // later loads then see an empty history.
    if (!cutoffMs) {
        if (!prefs::remove(preferences(), prefs::browserHistory))
            throw BrowserStoreFailure("BrowserStore: could not remove the history");
        return;
    }
    std::vector<Json> history = loadHistory();
    std::erase_if(history, [&](const Json &e) { return visitedSince(e, *cutoffMs); });
    writeEntries(prefs::browserHistory.key, history);
}

QStringList BrowserStore::historyHostsSince(qint64 cutoffMs) const
{
    QStringList hosts;
    for (const Json &entry : loadHistory()) {
        if (!visitedSince(entry, cutoffMs))
            continue;
        const QString url = entryUrl(entry);
        if (url.isEmpty())
            continue;
        const QString host = browser::hostOf(QUrl(url));
        if (!host.isEmpty() && !hosts.contains(host))
            hosts.append(host);
    }
    return hosts;
}

void BrowserStore::writeHosts(const QStringList &hosts)
{
    Json array = Json::array();
    for (const QString &h : hosts)
        array.push_back(json::toStd(h));
    writeText(prefs::browserAlwaysExternalDomains.key, json::dumpString(array));
}

QStringList BrowserStore::loadAlwaysExternalDomains() const
{
    return decodeTextList(readText(prefs::browserAlwaysExternalDomains.key));
}

bool BrowserStore::isAlwaysExternal(const QString &host) const { return loadAlwaysExternalDomains().contains(host); }

void BrowserStore::addAlwaysExternalDomain(const QString &host)
{
    QStringList hosts = loadAlwaysExternalDomains();
    // A host already present ends the call without a write, which also keeps this method from
    // storing duplicates.
    if (hosts.contains(host))
        return;
    hosts.append(host);
    writeHosts(hosts);
}

void BrowserStore::removeAlwaysExternalDomain(const QString &host)
{
    QStringList hosts = loadAlwaysExternalDomains();
    // Removes the first match only. The list is written back even when the host was not in it.
    hosts.removeOne(host);
    writeHosts(hosts);
}

} // namespace pm
