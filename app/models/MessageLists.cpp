// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageLists.h"

#include "core/Clock.h"

#include <QHash>

#include <algorithm>

namespace pm {

namespace {

// How many of the newest entries may still hold bytes of a file picked a moment ago.
constexpr qsizetype kBytesScanWindow = 100;

// Compares the cache keys ("client:" + clientMid, else "id:" + id) without building them.
int compareCacheKeys(const ChatMessage &a, const ChatMessage &b)
{
    const bool ca = a.hasClientMid();
    const bool cb = b.hasClientMid();
    // Once this test is passed, both messages have a client id or neither has, which the
    // dereferences below rely on.
    if (ca != cb)
        return ca ? -1 : 1; // "client:..." sorts before "id:..."
    // Both keys would carry the same prefix here, so comparing only what follows it gives the same
    // order as comparing whole keys.
    return ca ? QString::compare(*a.clientMid(), *b.clientMid()) : QString::compare(a.id(), b.id());
}

void rememberBytes(const ChatMessageList &list, QHash<QString, QByteArray> &bytes)
{
    // With 250 entries the scan starts at index 150. For a shorter list the difference is negative
    // and max brings it back to 0.
    for (qsizetype i = std::max<qsizetype>(0, list.size() - kBytesScanWindow); i < list.size(); ++i) {
        const ChatMessage &m = list.at(i);
        // insert replaces an earlier value, so for a repeated key the last bytes scanned are kept.
        if (m.media() && m.media()->hasBytes())
            bytes.insert(m.cacheKey(), *m.media()->bytes);
    }
}

bool isDeletedPlaceholder(const MessagePreview &p)
{
    // This is the shape that markMessagesDeleted gives a quote. Recognising it keeps a repeated
    // call from reporting a change where there is none.
    return p.isDeleted && p.content.isEmpty() && p.contentType == QLatin1String("plain");
}

} // namespace

int compareMessages(const ChatMessage &a, const ChatMessage &b)
{
    // Time first: a pending or failed message, which has no room sequence, stays where it was
    // sent instead of sinking below everything that came later. The sequence only settles
    // messages of the same millisecond.
    if (a.timestampMs() != b.timestampMs())
        return a.timestampMs() < b.timestampMs() ? -1 : 1;
    const auto &sa = a.roomSeq();
    const auto &sb = b.roomSeq();
    // Equal sequences do not decide anything and fall through to the cache key.
    if (sa && sb && *sa != *sb)
        return *sa < *sb ? -1 : 1;
    if (sa.has_value() != sb.has_value())
        return sa ? -1 : 1;
    // The last tie-break gives 0 only for equal cache keys, so different messages get a fixed
    // order whatever list they come from.
    return compareCacheKeys(a, b);
}

bool sameMessage(const ChatMessage &a, const ChatMessage &b)
{
    // When both have client ids, these alone decide: equal ids do not make up for different client
    // ids.
    if (a.clientMid() && b.clientMid())
        return *a.clientMid() == *b.clientMid();
    return a.id() == b.id();
}

ChatMessageList mergeMessageLists(const ChatMessageList &serverPage, const ChatMessageList &storePage,
                                  const std::optional<ChatMessageList> &existing)
{
    QHash<QString, QByteArray> bytes;
    rememberBytes(storePage, bytes);
    // Scanned after the stored page, so bytes of the existing list replace stored ones under the
    // same key. Only its bytes are used; its messages do not enter the result.
    if (existing)
        rememberBytes(*existing, bytes);

    ChatMessageList result;
    result.reserve(serverPage.size() + storePage.size());
    QSet<qint64> takenMids;
    QSet<QString> takenKeys;
    takenMids.reserve(result.capacity());
    takenKeys.reserve(result.capacity());
    QSet<qint64> deletedMids;

    auto take = [&](const ChatMessage &m) {
        // A known mid or a known key is enough to reject a copy. Both are tested because a copy
        // with a client id and one without have different keys even when they share a mid.
        if (m.mid() && takenMids.contains(*m.mid()))
            return;
        QString key = m.cacheKey();
        if (takenKeys.contains(key))
            return;
        if (m.mid())
            takenMids.insert(*m.mid());
        // The lookup has to come before the key is moved into the set on the next line.
        const auto remembered = bytes.constFind(key);
        takenKeys.insert(std::move(key));
        ChatMessage taken = m;
        // Bytes are filled in only where the copy has media without any; bytes it already holds
        // are kept.
        if (remembered != bytes.constEnd() && m.media() && !m.media()->hasBytes())
            taken = m.copyWith({.media = m.media()->copyWith({.bytes = *remembered})});
        if (taken.isDeleted() && taken.mid())
            deletedMids.insert(*taken.mid());
        result.append(std::move(taken));
    };
    // The server page goes first, which is what makes its copies win: take rejects whatever
    // repeats a message already taken.
    for (const ChatMessage &m : serverPage)
        take(m);
    for (const ChatMessage &m : storePage)
        take(m);

    if (result.isEmpty() || deletedMids.isEmpty())
        return result;
    // Done after both pages are in, since a quote may stand before the deleted message or on the
    // other page. The mids come from messages already deleted and are unique in the result, so
    // only quotes change here.
    return markMessagesDeleted(result, deletedMids);
}

ChatMessageList mergeOlderPage(const ChatMessageList &existing, const ChatMessageList &serverPage,
                               const ChatMessageList &storePage)
{
    // The pages are small and the cached list long: gather what the pages ask about, then find
    // which of it the cached list already holds in one pass, without building sets of the list.
    QSet<qint64> pageMids;
    QSet<QString> pageClientMids;
    QSet<QString> pageIds;
    auto gather = [&](const ChatMessageList &page) {
        for (const ChatMessage &m : page) {
            if (m.mid())
                pageMids.insert(*m.mid());
            if (m.hasClientMid())
                pageClientMids.insert(*m.clientMid());
            else
                pageIds.insert(m.id());
        }
    };
    gather(serverPage);
    gather(storePage);

    // From here on these hold what is taken.
    QSet<qint64> takenMids;
    QSet<QString> takenClientMids;
    QSet<QString> takenIds;
    for (const ChatMessage &m : existing) {
        // Only mids the pages ask about are recorded, so these sets stay as small as the pages
        // however long the existing list is.
        if (m.mid() && pageMids.contains(*m.mid()))
            takenMids.insert(*m.mid());
        if (m.hasClientMid()) {
            if (!pageClientMids.isEmpty() && pageClientMids.contains(*m.clientMid()))
                takenClientMids.insert(*m.clientMid());
        } else if (!pageIds.isEmpty() && pageIds.contains(m.id())) {
            takenIds.insert(m.id());
        }
    }

    ChatMessageList candidates;
    auto consider = [&](const ChatMessage &m) {
        // Client ids and plain ids are kept in separate sets, so a client id that reads like
        // another message's id is no duplicate.
        QSet<QString> &identities = m.hasClientMid() ? takenClientMids : takenIds;
        const QString &identity = m.hasClientMid() ? *m.clientMid() : m.id();
        // Both are recorded when looked up, so duplicates inside the pages are rejected too.
        const bool identityNew = !identities.contains(identity);
        identities.insert(identity);
        bool midNew = true;
        // The mid is recorded even if the identity was already known, so a later copy with the
        // same mid under another identity is rejected as well.
        if (m.mid()) {
            midNew = !takenMids.contains(*m.mid());
            takenMids.insert(*m.mid());
        }
        if (identityNew && midNew)
            candidates.append(m);
    };
    for (const ChatMessage &m : serverPage)
        consider(m);
    for (const ChatMessage &m : storePage)
        consider(m);

    if (candidates.isEmpty())
        return existing;
    // The merge below needs both lists in order. The existing one must arrive sorted; the
    // candidates are server entries followed by stored ones and are sorted here.
    std::stable_sort(candidates.begin(), candidates.end(), messageLess);
    if (existing.isEmpty())
        return candidates;

    ChatMessageList merged;
    merged.reserve(existing.size() + candidates.size());
    auto e = existing.cbegin();
    auto c = candidates.cbegin();
    // Takes the earlier head each time: existing times 30 and 40 with candidates 10 and 35 give
    // 10, 30, 35, 40.
    while (e != existing.cend() && c != candidates.cend()) {
        // At equal order the candidate goes first.
        if (compareMessages(*c, *e) > 0)
            merged.append(*e++);
        else
            merged.append(*c++);
    }
    // At most one of these two loops still has entries, all of them at or after the last one
    // merged.
    for (; e != existing.cend(); ++e)
        merged.append(*e);
    for (; c != candidates.cend(); ++c)
        merged.append(*c);
    return merged;
}

ChatMessageList markMessagesDeleted(const ChatMessageList &messages, const QSet<qint64> &mids,
                                    std::optional<qint64> deletedAtMs, std::optional<qint64> deletedBy)
{
    if (mids.isEmpty())
        return messages;
    // Read once, so all tombstones made by one call carry the same time.
    const qint64 at = deletedAtMs ? *deletedAtMs : nowMs();

    ChatMessageList out;
    bool changed = false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &m = messages.at(i);
        // Messages already deleted are passed over and keep their first deletion time and author.
        // Messages without a mid cannot be matched.
        const bool tombstone = m.mid() && !m.isDeleted() && mids.contains(*m.mid());
        const auto &quote = m.quotePreview();
        // The quoted message need not be in this list; its mid is enough.
        const bool quoteGone = quote && quote->mid && mids.contains(*quote->mid) && !isDeletedPlaceholder(*quote);
        if (!tombstone && !quoteGone) {
            if (changed)
                out.append(m);
            continue;
        }
        // The copy starts at the first change: if that is index 3, entries 0 to 2 are copied now
        // and each later one is appended in turn.
        if (!changed) {
            out.reserve(messages.size());
            out.append(messages.constBegin(), messages.constBegin() + i);
            changed = true;
        }
        ChatMessageData d = m.data();
        if (tombstone) {
            // Content and media go, but the time, sequence and ids are untouched, so the tombstone
            // keeps its place in the room order.
            d.text.clear();
            d.type = MessageType::text;
            d.media.reset();
            d.isDeleted = true;
            d.deletedAtMs = at;
            d.deletedBy = deletedBy;
        }
        if (quoteGone) {
            // Built from scratch so that content, file hash and file name are dropped. The
            // defaults, empty content and type "plain", are what isDeletedPlaceholder looks for.
            MessagePreview p;
            p.mid = quote->mid;
            p.senderUid = quote->senderUid;
            p.senderName = quote->senderName;
            p.isDeleted = true;
            d.quotePreview = p;
        }
        out.append(ChatMessage(std::move(d)));
    }
    // Returns the argument itself when nothing changed, since isSharedWith would report a rebuilt
    // list as different.
    return changed ? out : messages;
}

} // namespace pm
