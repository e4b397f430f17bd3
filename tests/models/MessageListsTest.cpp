// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/MessageLists.h"

#include "core/Clock.h"

#include "ModelTestUtil.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Exercises the functions that order, identify, merge and mark chat messages in lists. Small
// builders turn a few named fields into messages, so each case states just the values it depends
// on, and ids() reduces a result to its order. Merge tests feed a server page, a stored page and
// sometimes the list already held, then check which copy won. Where nothing should change,
// isSharedWith checks that the same list comes back and not merely an equal one.
struct Spec {
    QString id = QString();
    std::optional<qint64> mid = std::nullopt;
    std::optional<QString> clientMid = std::nullopt;
    qint64 ts = 0;
    std::optional<qint64> seq = std::nullopt;
    QString text = QString();
};

// Fields that Spec lacks keep the defaults of ChatMessageData, so media, quotes and deletion have
// to be added afterwards with withMedia, withQuote or a changed copy of data().
ChatMessage msg(const Spec &s)
{
    ChatMessageData d;
    d.id = s.id;
    d.mid = s.mid;
    d.clientMid = s.clientMid;
    d.timestampMs = s.ts;
    d.roomSeq = s.seq;
    d.text = s.text;
    return ChatMessage(std::move(d));
}

// The id is the mid as text and there is no client id or sequence, so such messages are identified
// by id and ordered by time.
ChatMessage byMid(qint64 mid, qint64 ts, QString text = QString())
{
    return msg({.id = QString::number(mid), .mid = mid, .ts = ts, .text = std::move(text)});
}

QStringList ids(const ChatMessageList &list)
{
    QStringList out;
    for (const auto &m : list)
        out << m.id();
    return out;
}

// std::nullopt means no bytes at all, while an empty QByteArray is a present but empty value. The
// merge tests use both, since either should be filled from another copy.
ChatMessage withMedia(const ChatMessage &m, std::optional<QByteArray> bytes)
{
    MessageMedia media;
    media.path = QStringLiteral("hash");
    media.bytes = std::move(bytes);
    return m.copyWith({.type = MessageType::image, .media = media});
}

// The same preview is set as quote and as forward, so a test can show that a deletion changes the
// first and leaves the second. Content, type and file hash are filled in to make their clearing
// visible.
ChatMessage withQuote(const ChatMessage &m, qint64 quotedMid)
{
    MessagePreview p;
    p.mid = quotedMid;
    p.senderUid = 3;
    p.senderName = QStringLiteral("Ann");
    p.content = QStringLiteral("quoted text");
    p.contentType = QStringLiteral("file");
    p.fileHash = QStringLiteral("h");
    return m.copyWith({.quotePreview = p, .forwardPreview = p});
}

} // namespace

TEST(MessageOrder, TimeThenSequenceThenCacheKey)
{
    struct Case {
        ChatMessage a;
        ChatMessage b;
        int sign;
        const char *why;
    };
    // Keys compare as text, so "10" sorts before "9", and a key starting "client:" sorts before
    // one starting "id:" whatever follows. At equal times the sequence decides first, and a
    // message that has one precedes a message that has none.
    const Case cases[] = {
        {msg({.id = "a", .ts = 1, .seq = 2}), msg({.id = "b", .ts = 9, .seq = 1}), -1, "time wins over sequence"},
        // A pending or failed message (no sequence) stays where it was sent, not below later ones.
        {msg({.id = "a", .ts = 1}), msg({.id = "b", .ts = 9, .seq = 5}), -1, "an unsent one keeps its time"},
        {msg({.id = "a", .ts = 9}), msg({.id = "b", .ts = 1, .seq = 5}), 1, "an unsent one keeps its time"},
        {msg({.id = "b", .ts = 5, .seq = 2}), msg({.id = "a", .ts = 5, .seq = 3}), -1, "equal time: sequence"},
        {msg({.id = "b", .ts = 5, .seq = 2}), msg({.id = "a", .ts = 5}), -1, "equal time: a sequence first"},
        {msg({.id = "10", .ts = 5}), msg({.id = "9", .ts = 5}), -1, "equal time: key as text"},
        {msg({.id = "z", .clientMid = "c9", .ts = 5}), msg({.id = "a", .ts = 5}), -1, "client: before id:"},
        {msg({.id = "z", .clientMid = "", .ts = 5}), msg({.id = "a", .ts = 5}), 1, "empty client id uses the id"},
        {msg({.id = "x", .clientMid = "c1", .ts = 5}), msg({.id = "y", .clientMid = "c1", .ts = 5}), 0, "same key"},
    };
    for (const auto &c : cases) {
        const int r = compareMessages(c.a, c.b);
        // Reducing the result to -1, 0 or 1 leaves compareMessages free to return any magnitude.
        // The swapped call below must give the opposite sign, which a sort relies on.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.why;
        const int back = compareMessages(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.why;
    }
}

TEST(MessageOrder, SameMessageByClientIdElseId)
{
    // When both sides carry a client id it decides alone: equal ones match across ids 7 and 8, and
    // different ones separate two messages with id 7.
    EXPECT_TRUE(sameMessage(msg({.id = "7", .clientMid = "c1"}), msg({.id = "8", .clientMid = "c1"})));
    EXPECT_FALSE(sameMessage(msg({.id = "7", .clientMid = "c1"}), msg({.id = "7", .clientMid = "c2"})));
    // Two empty client ids count as equal here, although the ids differ; compareMessages, in
    // contrast, treats an empty client id as absent.
    EXPECT_TRUE(sameMessage(msg({.id = "7", .clientMid = ""}), msg({.id = "8", .clientMid = ""})));
    EXPECT_TRUE(sameMessage(msg({.id = "7", .clientMid = "c1"}), msg({.id = "7"})));
    EXPECT_FALSE(sameMessage(msg({.id = "7"}), msg({.id = "8"})));
}

TEST(LatestPageMerge, ServerCopiesWinAndDuplicatesCollapse)
{
    const ChatMessageList serverPage{byMid(1, 10, "server"), msg({.id = "2", .mid = 2, .clientMid = "c2", .ts = 20})};
    const ChatMessageList storePage{
        byMid(1, 10, "stored"),                                                   // same mid
        msg({.id = "c2", .clientMid = "c2", .ts = 19, .text = "pending"}),        // same client id
        msg({.id = "c3", .clientMid = "c3", .ts = 30, .text = "failed locally"}), // only stored
    };
    const ChatMessageList existing{byMid(99, 5)}; // contributes bytes only, never entries
    const ChatMessageList merged = mergeMessageLists(serverPage, storePage, existing);
    // Five entries collapse to three: mid 1 and client id c2 occur on both pages, and c3 survives
    // from the store alone.
    EXPECT_EQ(ids(merged), (QStringList{"1", "2", "c3"}));
    EXPECT_EQ(merged[0].text(), QStringLiteral("server"));
    EXPECT_EQ(merged[1].timestampMs(), 20); // the server copy, not the pending one
    EXPECT_TRUE(mergeMessageLists({}, {}).isEmpty());
}

TEST(LatestPageMerge, PickedBytesSurviveTheServerCopy)
{
    // Message 5 gets its bytes from the stored copy, matched by client id c5. Message 6 has empty
    // bytes and gets them from the existing list.
    const QByteArray picked("picked image bytes");
    const ChatMessage server = withMedia(msg({.id = "5", .mid = 5, .clientMid = "c5", .ts = 10}), std::nullopt);
    const ChatMessage stored = withMedia(msg({.id = "c5", .clientMid = "c5", .ts = 10}), picked);
    const ChatMessage fromExisting = withMedia(msg({.id = "6", .mid = 6, .ts = 11}), QByteArray());
    const ChatMessageList merged = mergeMessageLists(
        {server, fromExisting}, {stored}, ChatMessageList{withMedia(msg({.id = "6", .mid = 6, .ts = 11}), picked)});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].media()->bytes, picked);
    EXPECT_EQ(merged[0].media()->path, QStringLiteral("hash")); // all else from the server copy
    EXPECT_EQ(merged[1].media()->bytes, picked);

    // Only the newest 100 stored entries are looked at.
    ChatMessageList store{withMedia(msg({.id = "old", .clientMid = "old", .ts = 1}), picked)};
    // These entries have times 100 to 199, which pushes "old" at time 1 to the 101st newest place,
    // just outside the range searched for bytes.
    for (int i = 0; i < 100; ++i)
        store.append(byMid(1000 + i, 100 + i));
    const ChatMessageList far = mergeMessageLists(
        {withMedia(msg({.id = "7", .mid = 7, .clientMid = "old", .ts = 1}), std::nullopt)}, store);
    EXPECT_FALSE(far[0].media()->bytes);
}

TEST(LatestPageMerge, DeletedMessagesTurnQuotesIntoPlaceholders)
{
    // The message arrives already deleted and without a deletion time, so the merge must apply its
    // effect to quotes without stamping it.
    ChatMessageData deleted = byMid(1, 10).data();
    deleted.isDeleted = true;
    const ChatMessageList merged = mergeMessageLists({ChatMessage(deleted), withQuote(byMid(2, 20), 1)},
                                                     {withQuote(byMid(3, 30), 4)});
    ASSERT_EQ(merged.size(), 3);
    // The placeholder keeps the quoted mid and the sender's name but loses content, type and file
    // hash. Deleted and missing are separate flags.
    const MessagePreview &q = *merged[1].quotePreview();
    EXPECT_TRUE(q.isDeleted);
    EXPECT_FALSE(q.isMissing);
    EXPECT_EQ(q.mid, 1);
    EXPECT_EQ(q.senderName, QStringLiteral("Ann"));
    EXPECT_TRUE(q.content.isEmpty());
    EXPECT_EQ(q.contentType, QStringLiteral("plain"));
    EXPECT_FALSE(q.fileHash);
    EXPECT_FALSE(merged[1].forwardPreview()->isDeleted); // forwards are left alone
    EXPECT_FALSE(merged[2].quotePreview()->isDeleted);
    EXPECT_FALSE(merged[0].deletedAtMs()); // not re-stamped
}

TEST(OlderPageMerge, NothingNewKeepsTheSameList)
{
    const ChatMessageList existing{byMid(5, 50), msg({.id = "c6", .clientMid = "c6", .ts = 60})};
    // Mid 5 is already held, and the stored entry shares client id c6 despite its other id, so
    // neither adds anything.
    const ChatMessageList again = mergeOlderPage(existing, {byMid(5, 50)}, {msg({.id = "other", .clientMid = "c6"})});
    EXPECT_TRUE(again.isSharedWith(existing));
    // A new identity whose mid is taken is no candidate either.
    EXPECT_TRUE(mergeOlderPage(existing, {msg({.id = "x", .mid = 5, .clientMid = "cx"})}, {}).isSharedWith(existing));
}

TEST(OlderPageMerge, CandidatesAreSortedIntoTheExistingOrder)
{
    const ChatMessageList existing{byMid(5, 50), byMid(8, 80)};
    // Candidates from both pages are filtered for duplicates and placed by time, even those newer
    // than the whole existing list, such as 9 at time 90.
    const ChatMessageList merged = mergeOlderPage(existing, {byMid(3, 30), byMid(7, 70), byMid(3, 30, "dup in page")},
                                                  {byMid(9, 90), byMid(1, 10), byMid(7, 71)});
    EXPECT_EQ(ids(merged), (QStringList{"1", "3", "5", "7", "8", "9"}));
    EXPECT_TRUE(merged[1].text().isEmpty()); // the first copy won

    // Time places a candidate, whatever its sequence number says.
    const ChatMessageList mixed = mergeOlderPage(existing, {msg({.id = "s", .ts = 60, .seq = 1})}, {});
    // Time 60 falls between 50 and 80, so "s" lands in the middle.
    EXPECT_EQ(ids(mixed), (QStringList{"5", "s", "8"}));

    EXPECT_EQ(ids(mergeOlderPage({}, {byMid(2, 20), byMid(1, 10)}, {})), (QStringList{"1", "2"}));
}

TEST(DeletionMarks, TombstonesAndUnchangedLists)
{
    const ChatMessageList none{byMid(1, 10)};
    EXPECT_TRUE(markMessagesDeleted(none, {}).isSharedWith(none));
    // An id that matches no entry returns the shared list, just as an empty set of ids does.
    EXPECT_TRUE(markMessagesDeleted(none, {42}).isSharedWith(none));

    const ChatMessage image = withMedia(byMid(1, 10, "look"), QByteArray("b"));
    const ChatMessageList list{image, withQuote(byMid(2, 20), 1), byMid(3, 30)};
    // Message 1 becomes a plain text tombstone with time 5000 and deleter 9. Message 2 is not
    // named but changes too, because it quotes message 1.
    const ChatMessageList marked = markMessagesDeleted(list, {1}, 5000, 9);
    ASSERT_EQ(marked.size(), 3);
    EXPECT_TRUE(marked[0].isDeleted());
    EXPECT_TRUE(marked[0].text().isEmpty());
    EXPECT_EQ(marked[0].type(), MessageType::text);
    EXPECT_FALSE(marked[0].media());
    EXPECT_EQ(marked[0].deletedAtMs(), 5000);
    EXPECT_EQ(marked[0].deletedBy(), 9);
    EXPECT_TRUE(marked[1].quotePreview()->isDeleted);
    EXPECT_TRUE(marked[2].isSameRecord(list[2])); // untouched entries are shared

    // Marking again changes nothing: no new time, same list.
    const ChatMessageList twice = markMessagesDeleted(marked, {1}, 9999);
    EXPECT_TRUE(twice.isSharedWith(marked));
    EXPECT_EQ(twice[0].deletedAtMs(), 5000);
}

TEST(DeletionMarks, DefaultTimeIsNow)
{
    FakeClock clock(1'700'000'000'000);
    Clock::setCurrent(&clock);
    const ChatMessageList marked = markMessagesDeleted({byMid(1, 10)}, {1});
    // The clock is a local object, so the global pointer to it is cleared before it goes out of
    // scope; later tests would otherwise read a dead object.
    Clock::setCurrent(nullptr);
    EXPECT_EQ(marked[0].deletedAtMs(), 1'700'000'000'000);
    EXPECT_FALSE(marked[0].deletedBy());
}
