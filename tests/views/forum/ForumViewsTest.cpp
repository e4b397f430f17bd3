// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/notifications/NotificationService.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"
#include "shell/theme/IconNames.h"
#include "views/forum/ForumMenuState.h"
#include "views/forum/ForumNotificationsState.h"
#include "views/forum/ForumPostCaches.h"
#include "views/forum/ForumPostCardState.h"
#include "views/forum/ForumViewSupport.h"
#include "views/forum/ResponsiveSheets.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

using namespace pm;
using pm::test::awaitVoid;

// Outside the unnamed namespace on purpose: GoogleTest looks this printer up through the namespace
// of QString. Without it a failed comparison would list the characters one by one instead of
// showing quoted text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Stands in for a dialog or a server call that has its answer ready. The value is taken by copy,
// so the coroutine frame holds its own and no caller's variable has to live on.
QCoro::Task<bool> answer(bool value) { co_return value; }

/// Resumes from the event loop, as a fetch over the network would.
struct NextTurn {
    // Never ready, so the awaiting coroutine is suspended in each case and the caller sees a state
    // with the fetch still pending.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The queued connection matters: on the same thread a direct call would resume the
        // coroutine inside await_suspend, and the pending state would never be seen. The handle is
        // resumed only once the event loop runs, so a test has to wait or process events after
        // starting a fetch.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// Builds a post that carries no comment count and no last comment, so a card given it has to fetch
// the comments. The title derives from the id: post "7" is titled "t7".
ForumPost postOf(const QString &fid, const QString &pid, const QString &author)
{
    ForumPost p;
    p.forumId = fid;
    p.id = pid;
    p.authorUid = author;
    p.title = QStringLiteral("t") + pid;
    p.content = QStringLiteral("c");
    return p;
}

// The time doubles as the id, cut to a whole number, so entries that must stay distinct need times
// at least 1 apart. The entry counts as unread until the caller sets readAt.
ServerNotification forumEntry(const QString &event, const Json &meta, double time)
{
    ServerNotification n;
    n.id = qint64(time);
    n.timeStamp = time;
    n.event = event;
    n.title = event;
    n.content = QStringLiteral("c");
    n.meta = meta;
    return n;
}

class ForumViewsTest : public test::AppTest {
protected:
    // The base class sets up the application first, since the settings are loaded through the
    // event loop. A failed load is a fatal failure here, and GoogleTest then skips the test body.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }

    /// Caches that count what they fetch; comments fail for the posts in `failing`.
    void countingCaches()
    {
        // Call this before the first card gets its post, because the ports replace those of the
        // one shared cache. The closures hold the fixture's this pointer, and the comment fetch
        // still reads the fixture after its suspension, so fixture and closures must outlive a
        // running fetch.
        ForumPostCachePorts ports;
        ports.fetchComments = [this](qint64 fid, qint64 pid) -> QCoro::Task<std::optional<QList<ForumComment>>> {
            // Counted before the suspension, so the number is of fetches started, including those
            // that go on to fail.
            ++commentFetches;
            co_await NextTurn{};
            // Looked up after the turn of the event loop: what counts is whether the post is in
            // the set when the fetch resumes, not when it was asked for.
            if (failing.contains(pid))
                co_return std::nullopt;
            // The text names its own position and post, so a test can tell which comment a card
            // picked. With two comments on post 1 of forum 3 the last reads "comment 1 of 3/1".
            // The author is uid 8 throughout, which lets the tests count one more shared profile.
            QList<ForumComment> list;
            for (qint64 i = 0; i < commentsPerPost; ++i)
                list.append(ForumComment{QString::number(i), QString::number(pid), QStringLiteral("8"),
                                         QStringLiteral("comment %1 of %2/%3").arg(i).arg(fid).arg(pid), i, i});
            co_return list;
        };
        ports.fetchProfile = [this](qint64 uid) -> QCoro::Task<std::optional<UserProfile>> {
            ++profileFetches[uid];
            co_await NextTurn{};
            // Uid 404 is the user who can't be had; a card then falls back to "UID:404" as the
            // name.
            if (uid == 404)
                co_return std::nullopt;
            UserProfile p;
            p.uid = QString::number(uid);
            p.username = QStringLiteral("user") + p.uid;
            co_return p;
        };
        ForumPostCaches::instance().setPortsForTests(std::move(ports));
    }
    /// One card in a window, for the tests that drive it as a user would.
    static bool loadCard(test::QmlHarness &harness)
    {
        // The card starts without a post. Tests reach it through the alias on the root item and
        // set its properties from C++, and on a false return harness.errors() tells why the markup
        // did not load.
        return harness.loadText(R"(
            import QtQuick
            import Pellmar.views.forum
            Item {
                width: 480; height: 600
                property alias card: card
                ForumPostCard { id: card; width: 460 }
            }
        )");
    }
    static bool loadedAll(const std::vector<std::unique_ptr<ForumPostCardState>> &cards, int loads)
    {
        // At least this many loads, not exactly, since cards may be ahead of each other. A card
        // that already finished 2 loads satisfies loads = 2 while its third is still running, so
        // such a card needs a wait of its own.
        return test::waitUntil([&] {
            return std::all_of(cards.begin(), cards.end(), [&](const auto &c) { return c->loadsFinished() >= loads; });
        });
    }

    int commentFetches = 0;
    // Fetches started for each uid. Its size is the number of different uids asked for, and a uid
    // that was not asked for reads as 0 through value().
    QHash<qint64, int> profileFetches;
    // Post ids whose comment fetch ends without a list, which is not the same as a fetch that
    // brings an empty list.
    QSet<qint64> failing;
    // At 0 the fetch succeeds with an empty list, so a card may then show a count of 0 as a fact.
    qint64 commentsPerPost = 2;
};

} // namespace

TEST_F(ForumViewsTest, TheMenuOffersWhatTheRoleAllows)
{
    // The roles sit on both sides of the two borders, 49 and 50, 99 and 100. Leaving needs
    // membership and a role below 100; at 100 "delete" takes its place whether or not the user has
    // joined.
    const struct {
        qint64 role;
        bool joined;
        QStringList actions;
    } cases[] = {
        {0, false, {}},
        {49, false, {}},
        {49, true, {"leave"}},
        {50, false, {"edit", "pin"}},
        {50, true, {"edit", "pin", "leave"}},
        {99, true, {"edit", "pin", "leave"}},
        {100, true, {"edit", "pin", "delete"}},
        {100, false, {"edit", "pin", "delete"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(forumMenuActions(c.role, c.joined), c.actions) << c.role << " " << c.joined;

    // Empty ports are enough here: "edit" is only passed on as a signal, and "leave" has to be
    // dropped before it reaches a port.
    ForumMenuState state(ForumMenuPorts{});
    state.setRole(100);
    state.setJoined(true);
    QStringList shown;
    for (const QVariant &item : state.items())
        shown << item.toMap().value(QStringLiteral("text")).toString();
    EXPECT_EQ(shown, (QStringList{"Edit Forum", "Pin Post", "Delete Forum"}));
    QSignalSpy edit(&state, &ForumMenuState::editRequested);
    state.activate(QStringLiteral("edit"));
    state.activate(QStringLiteral("leave")); // not offered to the owner: nothing
    EXPECT_EQ(edit.size(), 1);
}

// Each flow runs against ports that write to one log, so a single comparison checks which steps
// ran, in what order and with which arguments, and that nothing else happened.
TEST_F(ForumViewsTest, TheLeaveAndDeleteFlowsAskFirstAndSayHowTheyEnded)
{
    // The last two members have defaults, so a case names only the two answers unless it is about
    // a bad forum id or a missing sign-in.
    struct Run {
        bool confirm;
        bool serverSays;
        QString forumId = QStringLiteral("3");
        bool signedIn = true;
    };
    const auto run = [](const char *flow, Run r, QStringList &log) {
        ForumMenuPorts ports;
        ports.confirm = [&log, r](QString title, QString, QString, QString) {
            log << QStringLiteral("ask ") + title;
            return answer(r.confirm);
        };
        // No signer ends the flow after the question: the user is asked, but neither request is
        // sent and no message appears.
        ports.signer = [r]() -> std::optional<ForumSigner> {
            if (!r.signedIn)
                return std::nullopt;
            return std::pair(qint64(7), QStringLiteral("pw"));
        };
        ports.leave = [&log, r](qint64 uid, QString, qint64 fid) {
            log << QStringLiteral("leave %1 %2").arg(uid).arg(fid);
            return answer(r.serverSays);
        };
        ports.remove = [&log, r](qint64 uid, QString, qint64 fid) {
            log << QStringLiteral("remove %1 %2").arg(uid).arg(fid);
            return answer(r.serverSays);
        };
        ports.snackbar = [&log](QString text) { log << text; };
        ForumMenuState state(ports);
        state.setForumId(r.forumId);
        // Connected after setForumId, so the log holds only what the flow itself emits.
        QObject::connect(&state, &ForumMenuState::changed, [&log] { log << QStringLiteral("changed"); });
        QObject::connect(&state, &ForumMenuState::closeRequested, [&log] { log << QStringLiteral("close"); });
        // The flow is awaited to its end before the log is compared; otherwise later entries could
        // still be missing.
        if (QLatin1String(flow) == QLatin1String("leave"))
            EXPECT_TRUE(awaitVoid(state.leaveFlow()));
        else
            EXPECT_TRUE(awaitVoid(state.deleteFlow()));
    };
    // The two flows treat the server's answer differently. Leaving reports "changed" for either
    // answer and shows no message. Deleting closes, shows the message and then reports "changed"
    // on success, but on failure only shows the message. The forum id "x" is not a number, so the
    // flow stops after the question and no request goes out.
    const struct {
        const char *flow;
        Run run;
        QStringList log;
    } cases[] = {
        {"leave", {false, true}, {"ask Leave Forum"}},
        {"leave", {true, true}, {"ask Leave Forum", "leave 7 3", "changed"}},
        {"leave", {true, false}, {"ask Leave Forum", "leave 7 3", "changed"}},
        {"leave", {true, true, QStringLiteral("x")}, {"ask Leave Forum"}},
        {"delete", {false, true}, {"ask Delete Forum"}},
        {"delete", {true, true}, {"ask Delete Forum", "remove 7 3", "close", "Forum deleted successfully", "changed"}},
        {"delete", {true, false}, {"ask Delete Forum", "remove 7 3", "Failed to delete forum"}},
        {"delete", {true, true, QStringLiteral("3"), false}, {"ask Delete Forum"}},
    };
    for (const auto &c : cases) {
        QStringList log;
        run(c.flow, c.run, log);
        EXPECT_EQ(log, c.log) << c.flow << " " << c.run.confirm << c.run.serverSays;
    }
}

TEST_F(ForumViewsTest, FilterChipsCycleAndTextScaleBoosts)
{
    // The cycle is Any, Yes, No and back to Any, so three taps bring a chip back to where it
    // started.
    EXPECT_EQ(TriStateFilter::nextOf(TriStateFilter::Any), TriStateFilter::Yes);
    EXPECT_EQ(TriStateFilter::nextOf(TriStateFilter::Yes), TriStateFilter::No);
    EXPECT_EQ(TriStateFilter::nextOf(TriStateFilter::No), TriStateFilter::Any);

    // With animations off a click takes effect without a transition to wait for.
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
        import QtQuick
        import Pellmar.views.forum
        Column {
            width: 300; height: 200
            property int taps: 0
            ForumFilterChip { objectName: "on"; label: "Pinned"; value: TriStateFilter.No
                              onValueChosen: next => { value = next; parent.taps++ } }
            ForumFilterChip { objectName: "off"; label: "Off"; enabled: false; onValueChosen: parent.taps += 10 }
            TextScaleBoost { objectName: "boost" }
        }
    )")) << qPrintable(harness.errors());
    QQuickItem *chip = harness.find(QStringLiteral("on"));
    // The chip starts at No, which counts as selected just as a filter for Yes would not be "no
    // filter"; one click moves it on to Any, and only then is it unselected.
    EXPECT_TRUE(chip->property("selected").toBool());
    harness.click(chip);
    EXPECT_EQ(chip->property("value").toInt(), int(TriStateFilter::Any));
    EXPECT_FALSE(chip->property("selected").toBool());
    harness.click(QStringLiteral("off"));
    // The disabled chip would add 10, so a total of 1 shows both that the first chip reported one
    // tap and that the disabled one reported none.
    EXPECT_EQ(harness.root()->property("taps").toInt(), 1);
    EXPECT_DOUBLE_EQ(harness.find(QStringLiteral("boost"))->property("textScale").toDouble(), 1.2);
}

// The preview and the truncated flag come from two functions that measure differently, so each
// case states both. A preview can end in an ellipsis while the flag stays false.
TEST_F(ForumViewsTest, ThePreviewCutsAt200OrAtALineBreakPast100)
{
    const QString a150 = QString(150, u'a');
    // Each of these characters takes two UTF-16 units, so 150 of them make a string of size 300.
    const std::u32string faces(150, U'\U0001F600');
    const QString emoji = QString::fromUcs4(faces.data(), qsizetype(faces.size()));
    // A line break counts only past position 100. In the fifth case it is at index 150, so the
    // preview stops there; in the sixth it is at index 50, so the cut falls at 200. The fourth
    // cuts at 200 as well, which leaves 195 letters and 5 spaces, and the spaces are trimmed
    // before the ellipsis. In the last case 200 units are 100 whole characters, so no pair is
    // split.
    const struct {
        QString content;
        QString preview;
        bool truncated;
    } cases[] = {
        {QString(200, u'x'), QString(200, u'x'), false},
        {QString(199, u'x') + QStringLiteral("  "), QString(199, u'x') + QChar(0x2026),
         false}, // 201 units, trims to 199
        {QString(201, u'x'), QString(200, u'x') + QChar(0x2026), true},
        {QString(195, u'x') + QStringLiteral("     yyyy"), QString(195, u'x') + QChar(0x2026), true},
        {a150 + u'\n' + QString(149, u'b'), a150 + QChar(0x2026), true},
        {QString(50, u'a') + u'\n' + QString(249, u'b'),
         (QString(50, u'a') + u'\n' + QString(249, u'b')).left(200) + QChar(0x2026), true},
        {emoji, emoji.left(200) + QChar(0x2026), false}, // 300 units, but only 150 code points
    };
    for (const auto &c : cases) {
        // Several contents begin with the same 20 characters, so the size is added to tell the
        // failing case apart.
        SCOPED_TRACE(c.content.left(20).toStdString() + " " + std::to_string(c.content.size()));
        EXPECT_EQ(forumContentPreview(c.content), c.preview);
        EXPECT_EQ(isForumContentTruncated(c.content), c.truncated);
    }
    // A sticker code needs a plus between its two colons. In the second text ":b:" has none, and
    // the plus that comes later is not enclosed.
    EXPECT_TRUE(hasStickerCode(QStringLiteral("look :cats+happy-1: here")));
    EXPECT_FALSE(hasStickerCode(QStringLiteral("a:b:c + d")));
}

// Four cards load at once while the fetches are still pending, so the counts show whether requests
// for the same user are joined rather than merely answered from a finished result.
TEST_F(ForumViewsTest, CardsShareOneProfileFetchPerAuthorAndFetchCommentsOnlyWithoutALastComment)
{
    countingCaches();
    ForumProfileMap profiles;
    std::vector<std::unique_ptr<ForumPostCardState>> cards;
    for (int i = 1; i <= 4; ++i) {
        auto card = std::make_unique<ForumPostCardState>();
        // Cards 1 and 2 share a profile map and cards 3 and 4 have none. Card 3 has the same
        // author as the first two, so one fetch for uid 9 means the sharing does not depend on the
        // map.
        card->setProfiles(i <= 2 ? &profiles : nullptr);
        ForumPost post = postOf(QStringLiteral("3"), QString::number(i),
                                i == 4 ? QStringLiteral("404") : QStringLiteral("9"));
        // The third post brings its last comment along, so its card needs only the profiles of its
        // author and of uid 5.
        if (i == 3) {
            post.commentCount = 5;
            post.lastCommentUid = QStringLiteral("5");
            post.lastCommentContent = QStringLiteral("carried");
        }
        card->setPost(post);
        if (i == 3) { // shown at once, beside the spinner
            EXPECT_FALSE(card->loaded());
            EXPECT_EQ(card->lastCommentContent(), QStringLiteral("carried"));
            EXPECT_EQ(card->commentCount(), 5);
        }
        cards.push_back(std::move(card));
    }
    ASSERT_TRUE(loadedAll(cards, 1));
    EXPECT_EQ(profileFetches.value(9), 1);
    // Uid 8 wrote the fetched comments of posts 1, 2 and 4, so three cards need this profile and
    // still cause one fetch.
    EXPECT_EQ(profileFetches.value(8), 1);
    EXPECT_EQ(profileFetches.value(5), 1);
    EXPECT_EQ(commentFetches, 3); // not for the card that carried its last comment
    EXPECT_EQ(cards[0]->authorName(), QStringLiteral("user9"));
    // The post itself gave no count; the 2 is the length of the fetched list.
    EXPECT_EQ(cards[0]->commentCount(), 2);
    EXPECT_EQ(cards[0]->lastCommentContent(), QStringLiteral("comment 1 of 3/1"));
    EXPECT_EQ(cards[0]->lastCommentAuthorName(), QStringLiteral("user8"));
    EXPECT_EQ(cards[2]->lastCommentContent(), QStringLiteral("carried"));
    EXPECT_EQ(cards[2]->commentCount(), 5);
    // A profile that can't be had still ends the load, and the name falls back to the uid.
    EXPECT_EQ(cards[3]->authorName(), QStringLiteral("UID:404"));
    // The cards also write what they fetched into the map they were given, so its owner can hand
    // it to later cards.
    EXPECT_TRUE(profiles.contains(QStringLiteral("9")));
    EXPECT_EQ(ForumPostCaches::instance().profilesInFlight(), 0);
    // One entry each for posts 1, 2 and 4.
    EXPECT_EQ(ForumPostCaches::instance().commentEntries(), 3);

    // The same post again keeps the state; a changed count loads again from the cache.
    ForumPost again = cards[0]->post();
    // An equal post must not start a load. Together with the changed count below, the two calls
    // take the card from 1 finished load to 2, not to 3.
    cards[0]->setPost(again);
    again.commentCount = 1;
    cards[0]->setPost(again);
    ASSERT_TRUE(test::waitUntil([&] { return cards[0]->loadsFinished() == 2; }));
    EXPECT_EQ(commentFetches, 3);
}

// First a failure followed by a successful retry on one card, then the cache filled directly to
// its limit. The second half relies on the first having left post 7 of forum 3 in the cache.
TEST_F(ForumViewsTest, AFailedCommentFetchIsNotCachedAndAFullCacheEmptiesWholly)
{
    countingCaches();
    failing = {7};
    // The later success brings no comments, so its count of 0 can be told from the 4 that the post
    // carries.
    commentsPerPost = 0;
    auto card = std::make_unique<ForumPostCardState>();
    ForumPost post = postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9"));
    post.commentCount = 4;
    card->setPost(post);
    ASSERT_TRUE(test::waitUntil([&] { return card->loadsFinished() == 1; }));
    EXPECT_EQ(card->commentCount(), 4); // what the list said, not a stale 0
    // Had the failure been stored, the reload below would be answered from the cache and no second
    // fetch would start.
    EXPECT_EQ(ForumPostCaches::instance().commentEntries(), 0);
    failing.clear();
    // The notice for post 7 makes the card load again, this time with a fetch that succeeds.
    ForumChangeNotifier::instance().notifyChanged(QStringLiteral("7"));
    ASSERT_TRUE(test::waitUntil([&] { return card->loadsFinished() == 2; }));
    EXPECT_EQ(commentFetches, 2);
    // An empty list that was really fetched replaces the count carried by the post.
    EXPECT_EQ(card->commentCount(), 0);

    ForumPostCaches &caches = ForumPostCaches::instance();
    // The loop ends only because commentsFor enters the pair at once, before its fetch has
    // finished: nothing here runs the event loop. One entry is there already, so 199 more fill the
    // cache.
    for (qint64 pid = 100; caches.commentEntries() < ForumPostCaches::kCommentsCapacity; ++pid)
        (void)caches.commentsFor(3, pid);
    (void)caches.commentsFor(3, 7); // known: no change
    EXPECT_EQ(caches.commentEntries(), ForumPostCaches::kCommentsCapacity);
    (void)caches.commentsFor(4, 1);
    // Entries are kept by forum and post together, so forum 4 with post 1 is new. A new pair
    // meeting a full cache clears it and is then entered itself, which leaves 1.
    EXPECT_EQ(caches.commentEntries(), 1);
    // 2 fetches for the card, 199 to fill the cache and 1 for the new pair; asking for the known
    // pair added none.
    ASSERT_TRUE(test::waitUntil([&] { return commentFetches == 2 + 199 + 1; }));
}

// Compares the notifier's two forms, one with a post id and one without, by counting finished
// loads per card and fetches in total.
TEST_F(ForumViewsTest, AChangeOfAnyPostReloadsEveryCardAndOneOfPost7OnlyItsCard)
{
    countingCaches();
    std::vector<std::unique_ptr<ForumPostCardState>> cards;
    for (const char *pid : {"5", "7", "9"}) {
        cards.push_back(std::make_unique<ForumPostCardState>());
        cards.back()->setPost(postOf(QStringLiteral("3"), QString::fromLatin1(pid), QStringLiteral("9")));
    }
    ASSERT_TRUE(loadedAll(cards, 1));
    EXPECT_EQ(commentFetches, 3);
    ForumChangeNotifier::instance().notifyChanged(QStringLiteral("7"));
    ASSERT_TRUE(test::waitUntil([&] { return cards[1]->loadsFinished() == 2; }));
    // Gives the other two cards a chance to start a load they should not start; without it their
    // counts would be read too early to prove anything.
    processEvents();
    EXPECT_EQ(cards[0]->loadsFinished(), 1);
    EXPECT_EQ(cards[2]->loadsFinished(), 1);
    EXPECT_EQ(commentFetches, 4); // post 7's comments fetched again
    // Without an id the notice concerns each post and drops the cached comments too: 4 fetches so
    // far and 3 more make 7.
    ForumChangeNotifier::instance().notifyChanged();
    ASSERT_TRUE(loadedAll(cards, 2));
    // Post 7's card had already finished 2 loads, so the wait above did not cover its third.
    ASSERT_TRUE(test::waitUntil([&] { return cards[1]->loadsFinished() == 3; }));
    EXPECT_EQ(commentFetches, 7);

    ForumPostCardState reader;
    reader.setPost(postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9")));
    QStringList actions;
    for (const QVariant &item : reader.menuItems())
        actions << item.toMap().value(QStringLiteral("action")).toString();
    EXPECT_EQ(actions, (QStringList{"copy", "report"}));
    // The right to manage adds a third entry to the two a reader gets.
    reader.setCanManage(true);
    EXPECT_EQ(reader.menuItems().size(), 3);
    QSignalSpy report(&reader, &ForumPostCardState::reportRequested);
    reader.activate(QStringLiteral("report"));
    ASSERT_EQ(report.size(), 1);
    // The report names its subject as forum id and post id joined by a colon.
    EXPECT_EQ(report[0][0].toString(), QStringLiteral("3:7"));
}

TEST_F(ForumViewsTest, ACardShowsItsPostAsPlainText)
{
    countingCaches();
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(loadCard(harness)) << qPrintable(harness.errors());
    // A listener the markup points at: a card that rendered it as rich text would ask it.
    QTcpServer listener;
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The markup below
    // has to use the number actually given.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    ForumPost post = postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9"));
    post.title = QStringLiteral("<b>bold</b>");
    post.content = QStringLiteral(R"(<img src="http://127.0.0.1:%1/x.png"> text)").arg(listener.serverPort());
    post.isPinned = true;
    auto *card = harness.root()->property("card").value<QQuickItem *>();
    // Set before the post, so the first preview made for it is already the plain one.
    card->setProperty("renderMarkdown", false);
    card->setProperty("post", QVariant::fromValue(post));
    auto *state = card->property("cardState").value<ForumPostCardState *>();
    ASSERT_TRUE(test::waitUntil([&] { return state->loaded(); }));
    // Loaded state alone is not enough: the items need a frame for their bindings and layout to
    // follow before they are read or tested for visibility.
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_EQ(harness.find(QStringLiteral("postTitle"))->property("text").toString(), post.title);
    // The unchanged text would pass with rich text as well; the format is what keeps the tags as
    // visible characters.
    EXPECT_EQ(harness.find(QStringLiteral("postTitle"))->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(harness.find(QStringLiteral("postPreview"))->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(harness.find(QStringLiteral("postPinned"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("postAuthor"))->property("text").toString(), QStringLiteral("user9"));
    EXPECT_TRUE(harness.find(QStringLiteral("postLastComment"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("postCommentsText"))->property("text").toString(),
              QStringLiteral("2 comments"));
}

// The post's files in the compact attachments panel: open with a card per file, collapsed past
// three, and no panel at all for a post without files.
TEST_F(ForumViewsTest, ACardListsItsFilesInTheAttachmentsPanel)
{
    countingCaches();
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(loadCard(harness)) << qPrintable(harness.errors());
    auto *card = harness.root()->property("card").value<QQuickItem *>();
    // The hash is made from the name, so files with different names also differ in hash.
    const auto file = [](const QString &name, const QString &mime) {
        FileAttachmentInfo info;
        info.fileHash = QStringLiteral("h_") + name;
        info.fileName = name;
        info.fileSize = 2048;
        info.mimeType = mime;
        return info;
    };
    // Gives null both when the panel was not created and when it exists but is hidden, as either
    // means that the user sees no panel.
    const auto shownPanel = [&]() -> QQuickItem * {
        QQuickItem *panel = test::findItem(card, QStringLiteral("postAttachments"));
        return panel && panel->isVisible() ? panel : nullptr;
    };
    // Hidden cards are left out, because a collapsed panel may keep its cards without showing
    // them.
    const auto fileNames = [&] {
        QStringList names;
        for (QQuickItem *c : harness.findAll(QStringLiteral("attachmentFileCard")))
            if (c->isVisible())
                names << test::findItem(c, QStringLiteral("fileCardName"))->property("text").toString();
        return names;
    };

    ForumPost post = postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9"));
    post.attachments = {file(QStringLiteral("report.pdf"), QStringLiteral("application/pdf")),
                        file(QStringLiteral("notes.zip"), QStringLiteral("application/zip"))};
    card->setProperty("post", QVariant::fromValue(post));
    ASSERT_TRUE(harness.waitFrames());
    QQuickItem *panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(test::findItem(panel, QStringLiteral("attachmentsTotal"))->property("text").toString(),
              QStringLiteral("2"));
    EXPECT_EQ(fileNames(), (QStringList{QStringLiteral("report.pdf"), QStringLiteral("notes.zip")}));
    EXPECT_EQ(test::findItem(card, QStringLiteral("postAttachment")), nullptr) << "no plain name list";

    // Adds two files to the first two. Four is past the limit of three, so the panel now starts
    // collapsed and its toggle names the total.
    post.attachments.append({file(QStringLiteral("a.zip"), QStringLiteral("application/zip")),
                             file(QStringLiteral("b.zip"), QStringLiteral("application/zip"))});
    // The property holds a copy of the post, so changing the local one has no effect on the card
    // until it is set again.
    card->setProperty("post", QVariant::fromValue(post));
    ASSERT_TRUE(harness.waitFrames());
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(test::findItem(card, QStringLiteral("attachmentsToggle"))->property("text").toString(),
              QStringLiteral("Expand (4)"));
    EXPECT_TRUE(fileNames().isEmpty()) << "four files open collapsed";

    post.attachments.clear();
    card->setProperty("post", QVariant::fromValue(post));
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_EQ(shownPanel(), nullptr);
}

// The order of the notices is the point here: a false before the true would make a reused row
// flash its spinner although nothing had to be fetched.
TEST_F(ForumViewsTest, ACardWithAllAtHandTellsOnlyItsLoadedStateAndOneWaitingTellsTheSpinnerFirst)
{
    countingCaches();
    ForumProfileMap profiles;
    UserProfile nine;
    nine.uid = QStringLiteral("9");
    nine.username = QStringLiteral("user9");
    profiles.insert(QStringLiteral("9"), nine);
    // An entry without a value differs from no entry: the card must not ask for uid 5 again and
    // shows "UID:5" straight away.
    profiles.insert(QStringLiteral("5"), std::nullopt); // asked before, not had
    ForumPostCardState card;
    card.setProfiles(&profiles);
    QList<bool> told; // loaded, at each state notice
    // The lambda runs directly during the signal, so it records the state as a binding would see
    // it at that moment.
    QObject::connect(&card, &ForumPostCardState::stateChanged, &card, [&] { told << card.loaded(); });

    ForumPost post = postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9"));
    post.commentCount = 2;
    post.lastCommentUid = QStringLiteral("5");
    post.lastCommentContent = QStringLiteral("carried");
    card.setPost(post);
    // Checked without letting the event loop run, so the load must have finished inside setPost,
    // with a single notice.
    EXPECT_EQ(told, QList<bool>{true});
    EXPECT_EQ(card.authorName(), QStringLiteral("user9"));
    EXPECT_EQ(card.lastCommentAuthorName(), QStringLiteral("UID:5"));
    // Both terms are counts that can't be negative, so a sum of 0 means no comments and no profile
    // were fetched.
    EXPECT_EQ(commentFetches + profileFetches.size(), 0);

    // A row reused for a post whose author is not at hand shows the spinner until the profile comes.
    told.clear();
    // Uid 11 is missing from the map while the last comment and its author are at hand, so the
    // author's profile is the only thing the card waits for.
    ForumPost other = postOf(QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("11"));
    other.lastCommentUid = QStringLiteral("9");
    other.lastCommentContent = QStringLiteral("also carried");
    card.setPost(other);
    // The fetch can't resume before the event loop runs, so only the spinner notice has come by
    // now.
    EXPECT_EQ(told, QList<bool>{false});
    EXPECT_EQ(card.lastCommentContent(), QStringLiteral("also carried"));
    // The count goes on across posts: 1 from the first post and 1 from this one.
    ASSERT_TRUE(test::waitUntil([&] { return card.loadsFinished() == 2; }));
    EXPECT_EQ(told, (QList<bool>{false, true}));
    EXPECT_EQ(card.authorName(), QStringLiteral("user11"));
    EXPECT_EQ(card.lastCommentAuthorName(), QStringLiteral("user9"));
}

TEST_F(ForumViewsTest, TheCardMenuIsBuiltAtTheFirstTapAndFollowsWhoMayManage)
{
    countingCaches();
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(loadCard(harness)) << qPrintable(harness.errors());
    auto *card = harness.root()->property("card").value<QQuickItem *>();
    card->setProperty("post",
                      QVariant::fromValue(postOf(QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("9"))));
    auto *state = card->property("cardState").value<ForumPostCardState *>();
    ASSERT_TRUE(test::waitUntil([&] { return state->loaded(); }));
    ASSERT_TRUE(harness.waitFrames());
    // Looks for visible entries by name, so the result is empty when the menu is closed. The order
    // comes from this list, not from the place of the entries in the menu.
    auto actions = [&] {
        QStringList shown;
        for (const QString &action : {QStringLiteral("copy"), QStringLiteral("report"), QStringLiteral("delete")})
            if (harness.findVisible(QStringLiteral("postMenu_") + action))
                shown << action;
        return shown;
    };
    QQuickItem *button = harness.find(QStringLiteral("postMenuButton"));
    // A card has no menu object before the first tap, which spares a long list from building one
    // for each row.
    EXPECT_EQ(button->property("menu").value<QObject *>(), nullptr);
    harness.click(button);
    ASSERT_TRUE(test::waitUntil([&] { return actions().size() == 2; }));
    // Kept so that the object can be compared after the menu has been closed and opened again.
    QObject *menu = button->property("menu").value<QObject *>();
    EXPECT_EQ(actions(), (QStringList{"copy", "report"}));
    // Changed while the menu is open: the entry has to appear without reopening it.
    card->setProperty("canManage", true);
    ASSERT_TRUE(test::waitUntil([&] { return actions().size() == 3; }));
    // The string form of the signal is needed because deleteRequested is reached through a plain
    // item pointer, with no C++ member to name. A misspelt name would show up only at run time,
    // hence the validity check.
    QSignalSpy deleting(card, SIGNAL(deleteRequested()));
    ASSERT_TRUE(deleting.isValid());
    // The new entry must have been laid out before the click, which is aimed at its position.
    ASSERT_TRUE(harness.waitFrames());
    harness.click(harness.findVisible(QStringLiteral("postMenu_delete")));
    ASSERT_TRUE(test::waitUntil([&] { return deleting.size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return actions().isEmpty(); })); // the menu closed
    harness.click(button);
    ASSERT_TRUE(test::waitUntil([&] { return actions().size() == 3; }));
    EXPECT_EQ(button->property("menu").value<QObject *>(), menu); // opened again, not built again

    // "Copy text": the content is on the clipboard when "Copied" shows.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(harness.waitFrames());
    harness.click(harness.findVisible(QStringLiteral("postMenu_copy")));
    ASSERT_TRUE(test::waitUntil([] { return SnackbarService::instance().isVisible(); }));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Copied"));
    // Read without a further wait: the text must already be there when the message is visible.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), state->content());
}

// Bell and sheet sit side by side in one window and both read the shared notification service, so
// one batch of entries drives the two.
TEST_F(ForumViewsTest, TheBellCountsUnreadForumEntriesAndTheSheetOpensTheirTargets)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
        import QtQuick
        import Pellmar.views.forum
        Item {
            width: 480; height: 700
            ForumNotificationsButton { objectName: "bell" }
            ForumNotificationsSheet { objectName: "sheet"; y: 60; width: 400; height: 600 }
        }
    )")) << qPrintable(harness.errors());
    EXPECT_FALSE(harness.find(QStringLiteral("forumBellBadge"))->isVisible());
    EXPECT_TRUE(harness.findVisible(QStringLiteral("forumSheetEmpty")));
    EXPECT_EQ(harness.find(QStringLiteral("forumSheetEmpty"))->property("text").toString(),
              QStringLiteral("No notifications"));

    QList<ServerNotification> entries;
    // Times run from 1000 to 1011 along with the post ids 0 to 11, so the newest of these is post
    // 11.
    for (int i = 0; i < 12; ++i)
        entries << forumEntry(QStringLiteral("forum.post.mentioned"), Json{{"fid", 3}, {"pid", i}}, 1000 + i);
    // Already read and newer than the twelve: it has to stand first in the sheet but add nothing
    // to the badge.
    ServerNotification read = forumEntry(QStringLiteral("forum.review.pending"), Json::object(), 2000);
    read.readAt = 2001;
    // The newest entry overall is not a forum event, so it must appear neither in the rows nor in
    // the count.
    entries << read << forumEntry(QStringLiteral("friend.request"), Json::object(), 3000);
    NotificationService::instance().mergeIncremental(entries);
    // Sent by the test itself, so the refresh does not depend on the merge announcing its change.
    emit NotificationService::instance().changed();
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_TRUE(harness.find(QStringLiteral("forumBellBadge"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("forumBellBadgeText"))->property("text").toString(), QStringLiteral("12"));
    QQuickItem *sheet = harness.find(QStringLiteral("sheet"));
    auto *state = sheet->property("notifications").value<ForumNotificationsState *>();
    ASSERT_EQ(state->rows().rowCount(), 13); // forum entries only, newest first
    EXPECT_EQ(state->rows().at(0).target, QStringLiteral("/admin/pending-forums"));
    EXPECT_EQ(state->rows().at(0).icon, forumNotificationIcon(QStringLiteral("forum.review.pending")));
    // Row 0 is the read entry of time 2000, so row 1 is time 1011, which is post 11.
    EXPECT_EQ(state->rows().at(1).target, QStringLiteral("/forum/3/post/11"));

    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    // Puts the router on row 1's target before the sheet gets it, so the click below meets a place
    // that is already open.
    router.go(QStringLiteral("/forum/3/post/11"));
    state->setRouter(&router);
    QSignalSpy closed(sheet, SIGNAL(closeRequested(QVariant)));
    ASSERT_TRUE(harness.waitFrames());
    harness.click(test::findItem(sheet, QStringLiteral("forumSheetEntry1")));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(router.location(), QStringLiteral("/forum/3/post/11")); // already there: only closes
    // Row 2 is time 1010, post 10: another place, so this time the router moves as well as the
    // sheet closing.
    state->open(2);
    EXPECT_EQ(closed.size(), 2);
    EXPECT_EQ(router.location(), QStringLiteral("/forum/3/post/10"));
}

TEST_F(ForumViewsTest, EntryTargetsAndIconsFollowTheEvent)
{
    // A target falls back step by step. A fid of 3.7 is cut to 3, a pid given as text is not taken
    // as a number and leaves the forum page, and without a fid or with meta that is not an object
    // the result is "/forum". A deleted post leads to its forum despite its pid. The event
    // "forum.review.approved.pending" must be matched as approved, although it also ends in
    // "pending".
    const struct {
        const char *event;
        Json meta;
        QString target;
        char16_t icon;
    } cases[] = {
        {"forum.post.deleted", Json{{"fid", 3}, {"pid", 8}}, "/forum/3", icons::cancel},
        {"forum.post.mentioned", Json{{"fid", 3.7}, {"pid", 8}}, "/forum/3/post/8", icons::alternateEmail},
        {"forum.post.mentioned", Json{{"pid", 8}}, "/forum", icons::alternateEmail},
        {"forum.comment.new", Json{{"fid", 3}, {"pid", "8"}}, "/forum/3", icons::forum},
        {"forum.review.pending", Json{{"fid", 3}}, "/admin/pending-forums", icons::hourglassEmpty},
        {"forum.review.approved.pending", Json::object(), "/forum", icons::checkCircle},
        {"forum.review.rejected", Json::array(), "/forum", icons::cancel},
    };
    for (const auto &c : cases) {
        const ServerNotification entry = forumEntry(QString::fromLatin1(c.event), c.meta, 1);
        EXPECT_EQ(forumNotificationTarget(entry), c.target) << c.event;
        EXPECT_EQ(forumNotificationIcon(entry.event), icons::glyph(c.icon)) << c.event;
    }
}

// The same content component is shown twice, and the window's width at the time of each call
// decides which kind of sheet is made.
TEST_F(ForumViewsTest, TheSheetIsAPanelOnWideWindowsAndABottomSheetOnNarrowOnes)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
        import QtQuick
        import Pellmar.views.forum
        Item {
            width: 1000; height: 700
            property Component content: Component { Rectangle { objectName: "built"; implicitHeight: 100
                                                                signal closeRequested(var result) } }
        }
    )")) << qPrintable(harness.errors());
    QQuickWindow *window = harness.root()->window();
    auto *content = harness.root()->property("content").value<QQmlComponent *>();
    QObject *wide = ResponsiveSheets::instance().showResponsiveSheet(harness.root(), content);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->objectName(), QStringLiteral("forumNotificationsDialog"));
    // The position and size are read only after opening has finished, since they may still be
    // changing before that.
    ASSERT_TRUE(test::waitUntil([&] { return wide->property("opened").toBool(); }));
    EXPECT_LE(wide->property("width").toDouble(), 360);
    // The panel keeps 12 from the right edge: in a window 1000 wide its right side lies at 988.
    EXPECT_DOUBLE_EQ(wide->property("x").toDouble() + wide->property("width").toDouble(), window->width() - 12.0);
    QSignalSpy finished(wide, SIGNAL(finished(QVariant)));
    // Searched from the window's content item, since a dialog's content need not be a child of the
    // item that opened it.
    QQuickItem *built = test::findItem(window->contentItem(), QStringLiteral("built"));
    ASSERT_TRUE(built);
    // Emits the content's own signal by name. The sheet has to close on it and hand the argument
    // on through finished.
    QMetaObject::invokeMethod(built, "closeRequested", Q_ARG(QVariant, QVariant(QStringLiteral("picked"))));
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0][0].toString(), QStringLiteral("picked"));

    window->resize(500, 700);
    QObject *narrow = ResponsiveSheets::instance().showResponsiveSheet(harness.root(), content);
    // The message is built only if the check fails, and it lists the recent log entries, where a
    // failure to create the sheet may have left its reason.
    ASSERT_TRUE(narrow) << [] {
        QString out;
        for (const LogEntry &e : Logger::instance().recent())
            out += e.message + QLatin1Char(' ') + e.error + QLatin1Char('\n');
        return out.toStdString();
    }();
    EXPECT_EQ(narrow->objectName(), QStringLiteral("forumNotificationsBottomSheet"));
    ASSERT_TRUE(test::waitUntil([&] { return narrow->property("opened").toBool(); }));
    // At most four fifths of the window's height, so 560 of 700.
    EXPECT_LE(narrow->property("height").toDouble(), 700 * 0.8);
}

TEST_F(ForumViewsTest, APostPageFindsTheNearestSplitScopeOrNone)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
        import QtQuick
        import Pellmar.views.forum
        Item {
            width: 400; height: 400
            ForumSplitScope {
                objectName: "scope"; anchors.fill: parent; isFullScreen: true
                Item { Item { objectName: "inside"; property var found: ForumSplitScope.scope } }
            }
            Item { objectName: "outside"; property var found: ForumSplitScope.scope }
        }
    )")) << qPrintable(harness.errors());
    auto *scope = qobject_cast<ForumSplitScope *>(harness.find(QStringLiteral("scope")));
    ASSERT_TRUE(scope);
    // The item is two levels below the scope, so the lookup has to climb past a plain parent.
    EXPECT_EQ(harness.find(QStringLiteral("inside"))->property("found").value<QObject *>(), scope);
    EXPECT_EQ(harness.find(QStringLiteral("outside"))->property("found").value<QObject *>(), nullptr);
    QSignalSpy changed(scope, &ForumSplitScope::isFullScreenChanged);
    // The markup already set the scope to full screen, so this call changes nothing and must not
    // emit. Only the next one does, which makes 1.
    scope->setFullScreen(true);
    scope->setFullScreen(false);
    EXPECT_EQ(changed.size(), 1);
    QSignalSpy toggle(scope, &ForumSplitScope::toggleFullScreenRequested);
    QMetaObject::invokeMethod(scope, "toggleFullScreen");
    EXPECT_EQ(toggle.size(), 1);
}

TEST_F(ForumViewsTest, ForumListsShowTheirForumsOrTheirEmptyText)
{
    // Declared before the harness so that it is destroyed after it, because the views hold the
    // model by pointer.
    ForumListModel forums;
    // Checks the model's signals and indexes at each change from here on, and ends the run at the
    // first breach.
    QAbstractItemModelTester tester(&forums, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
        import QtQuick
        import Pellmar.views.forum
        Column {
            width: 600; height: 700
            property var forums
            property var tapped
            ForumListView { objectName: "list"; width: 600; height: 400; forums: parent.forums; emptyText: "No forums"
                            onForumTapped: f => parent.tapped = f }
            ForumListView { objectName: "bare"; width: 600; height: 100; forums: parent.forums }
            ForumChipStrip { objectName: "strip"; width: 600; forums: parent.forums }
        }
    )",
                                 {{QStringLiteral("forums"), QVariant::fromValue(static_cast<QObject *>(&forums))}}))
        << qPrintable(harness.errors());
    EXPECT_TRUE(harness.findVisible(QStringLiteral("forumListEmpty")));
    // An empty strip takes no room in the column, while the list shows its text instead.
    EXPECT_EQ(harness.find(QStringLiteral("strip"))->height(), 0);
    QQuickItem *bare = harness.find(QStringLiteral("bare"));
    // Without an emptyText the item is still created, so its visibility is tested, not its
    // absence.
    EXPECT_FALSE(test::findItem(bare, QStringLiteral("forumListEmpty"))->isVisible());

    QSignalSpy changed(&forums, &QAbstractItemModel::dataChanged);
    const QString name = QStringLiteral("A forum whose name is far too long for one chip");
    forums.setRows({*Forum::fromRow(Json::array({1, name.toStdString(), 9, 0, "d"}), QString()),
                    *Forum::fromRow(Json::array({2, "B", 9, 0, nullptr}), QString())});
    // Only the first forum's description differs from the rows before, so the model has to match
    // old and new rows and report the one change instead of starting over.
    forums.setRows({*Forum::fromRow(Json::array({1, name.toStdString(), 9, 0, "changed"}), QString()),
                    *Forum::fromRow(Json::array({2, "B", 9, 0, nullptr}), QString())});
    ASSERT_EQ(changed.size(), 1);
    // The third argument of dataChanged is the list of roles. Naming just the description keeps
    // other bindings of the row from being evaluated again.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ForumListModel::DescriptionRole});
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_FALSE(harness.find(QStringLiteral("forumListEmpty"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("strip"))->height(), 84);
    QQuickItem *chipName = test::findItem(harness.find(QStringLiteral("strip")), QStringLiteral("forumChipName"));
    ASSERT_TRUE(chipName);
    // The long name has to stay on one line and be cut short, not wrap and outgrow the strip.
    EXPECT_EQ(chipName->property("lineCount").toInt(), 1);
    EXPECT_TRUE(chipName->property("truncated").toBool());
    // Tiles are numbered from 0, so tile 1 is the second forum, "B".
    harness.click(test::findItem(harness.find(QStringLiteral("list")), QStringLiteral("forumListTile1")));
    EXPECT_EQ(harness.root()->property("tapped").toMap().value(QStringLiteral("name")).toString(), QStringLiteral("B"));
}
