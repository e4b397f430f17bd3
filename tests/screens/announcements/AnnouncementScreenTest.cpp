// SPDX-License-Identifier: GPL-3.0-or-later
// The announcements screen: loading with the authors' names in batches of five, the badge, the
// silent reloads after new announcement entries and on coming back, loads that overlap, the
// admins' changes, and the screen offscreen with and without markdown, end to end over the socket.
#include "AnnouncementsFixture.h"
#include "TestLog.h"
#include "models/DateTimeFormat.h"
#include "services/settings/SettingsKeys.h"

#include <QQuickItem>

namespace pm::test {
namespace {

/// Profiles answered by the clock: each lookup takes 100 ms; the test reads who asked when.
struct SlowProfiles {
    // Uids in the order in which their lookups began; the size tells how many were let through so
    // far.
    QList<qint64> started;
    // Uids whose 100 ms are over. The gap between the two lists is the number of lookups under
    // way.
    QList<qint64> finished;
};

// The log is shared by pointer and taken by value, so the coroutine keeps it alive while
// suspended. A QCoro task runs at once up to its first suspension, so the uid is in started as
// soon as the call returns.
QCoro::Task<std::optional<UserProfile>> slowProfile(std::shared_ptr<SlowProfiles> log, qint64 uid)
{
    log->started << uid;
    co_await sleepFor(100);
    log->finished << uid;
    UserProfile p;
    p.uid = QString::number(uid);
    p.username = QStringLiteral("user%1").arg(uid);
    co_return p;
}

// Hands out a fixed list after ms on the test's clock. With 0 it never suspends, and the result is
// ready when the call returns.
QCoro::Task<QList<Announcement>> listAfter(QList<Announcement> list, qint64 ms)
{
    if (ms > 0)
        co_await sleepFor(ms);
    co_return list;
}

// The co_return after the throw is never reached, but it makes this function a coroutine. Without
// it the exception would leave the call itself instead of being kept in the task and thrown where
// the task is awaited.
QCoro::Task<QList<Announcement>> failingList(std::shared_ptr<int> calls)
{
    ++*calls;
    throw std::runtime_error("the list broke");
    co_return {};
}

// Leaves the author's name unset, as a list from the server does, so the screen state has to look
// it up.
Announcement announcement(const char *id, qint64 sender, const char *content = "x")
{
    return {QString::fromLatin1(id), sender, QString::fromUtf8(content), std::nullopt};
}

class AnnouncementScreenTest : public AnnouncementsTest {
protected:
    static QStringList authors(AnnouncementScreenState &s) { return column(*s.announcements(), "author"); }
    static QStringList contents(AnnouncementScreenState &s) { return column(*s.announcements(), "content"); }
    /// Files an announcement entry for alice over her socket and waits until the inbox has it.
    void notice(const QString &content)
    {
        // Counted before filing, because the wait below is for exactly one more entry. The entry
        // arrives over the socket, so alice must be signed in before this is called.
        const qsizetype before = inbox().announcementNotifications().size();
        fileAs(QStringLiteral("announcement.created"), QStringLiteral("New announcement"), content,
               QStringLiteral("U%1").arg(bob));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return inbox().announcementNotifications().size() == before + 1; }, 20'000));
    }
};

TEST_F(AnnouncementScreenTest, TheListShowsAuthorsByNameAndUnknownOnesByUid)
{
    const qint64 carol = fake.server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"));
    post(bob, QStringLiteral("first"), 1'700'000'000);
    post(carol, QStringLiteral("second"), 1'700'000'100);
    post(bob, QStringLiteral("third"), 1'700'000'200);
    // No account has this uid, and the small id makes it the oldest, so it stands last.
    post(424242, QStringLiteral("orphan"), 999);
    startSignedIn();
    AnnouncementScreenState state;
    // Attached before the first load so that it watches the list being filled; a model that breaks
    // the rules of its signals aborts the test.
    QAbstractItemModelTester tester(state.announcements(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // True even before start(), so the screen never shows an empty list that was not yet loaded.
    EXPECT_TRUE(state.loading());
    state.start();
    ASSERT_TRUE(loaded(state));
    EXPECT_EQ(contents(state), (QStringList{"third", "second", "first", "orphan"}));
    EXPECT_EQ(authors(state), (QStringList{"bob", "carol", "bob", "User 424242"}));
    EXPECT_EQ(column(*state.announcements(), "time").first(),
              formatDateTime(QDateTime::fromSecsSinceEpoch(1'700'000'200).toLocalTime()));
    // One lookup per author.
    qsizetype lookups = 0;
    // Counts over everything the server was asked. Four announcements have three authors: bob
    // wrote two, and the unknown uid costs a lookup as well.
    for (const fake::LoggedRequest &r : fake.server->requests())
        lookups += r.request.path.startsWith(QLatin1String("/auth/uid/")) ? 1 : 0;
    EXPECT_EQ(lookups, 3);
    // A name that cannot be found does not make the load a failure.
    EXPECT_FALSE(state.failed());
    EXPECT_FALSE(state.canManage());
}

TEST_F(AnnouncementScreenTest, SixAuthorsAreLookedUpInTwoBatchesTheSecondAfterTheFirst)
{
    startSignedIn();
    auto log = std::make_shared<SlowProfiles>();
    QList<Announcement> list;
    // Seven announcements by six authors: i = 0 to 5 gives senders 1 to 6, and i = 6 gives 1 + 0,
    // author 1 again.
    for (int i = 0; i < 7; ++i)
        list << announcement(std::to_string(2000 - i).c_str(), 1 + (i % 6)); // newest first
    // The two functions stand in for the list query and the profile lookup, so nothing here
    // depends on the server's timing.
    AnnouncementScreenState state(
        {[list](QString) { return listAfter(list, 0); }, [log](QString, qint64 uid) { return slowProfile(log, uid); }});
    state.start();
    ASSERT_TRUE(waitUntil([&] { return log->started.size() == 5; }));
    // Gives a sixth lookup the chance to start too early; the clock stands still, so none of the
    // first five can finish meanwhile.
    processEvents();
    EXPECT_EQ(log->started, (QList<qint64>{1, 2, 3, 4, 5})); // by first appearance
    EXPECT_TRUE(log->finished.isEmpty());
    advance(100);
    ASSERT_TRUE(waitUntil([&] { return log->started.size() == 6; }));
    // The sixth started only once all five of the first batch were done.
    EXPECT_EQ(log->finished.size(), 5);
    advance(100);
    ASSERT_TRUE(loaded(state));
    EXPECT_EQ(log->started.last(), 6);
    // The last row gets its name from the first lookup; author 1 was not asked for twice.
    EXPECT_EQ(authors(state), (QStringList{"user1", "user2", "user3", "user4", "user5", "user6", "user1"}));
}

TEST_F(AnnouncementScreenTest, ThreeNewEntriesGiveOneSilentReloadTwoSecondsAfterTheLast)
{
    post(bob, QStringLiteral("old"), 1'700'000'000);
    startSignedIn();
    AnnouncementScreenState state;
    state.start();
    ASSERT_TRUE(loaded(state));
    // Queries are counted from here, so the first load does not enter the sums below.
    const qsizetype base = queries();
    QList<bool> skeleton;
    // Notes loading() at each change. A single true would mean that the skeleton had replaced the
    // list, even if only for a moment.
    QObject::connect(&state, &AnnouncementScreenState::changed, &state, [&] { skeleton << state.loading(); });
    post(bob, QStringLiteral("new"), 1'700'000'500);
    // The entries come at 0, 900 and 1800 ms, and each restarts the wait, so the reload is due at
    // 1800 + 2000 = 3800 ms. A wait counted from the first entry would end at 2000 ms, inside the
    // next long step.
    notice(QStringLiteral("a"));
    advance(900);
    notice(QStringLiteral("b"));
    advance(900);
    notice(QStringLiteral("c"));
    EXPECT_TRUE(state.reloadPending());
    // One millisecond short of the delay nothing may have been asked; the last one sets off the
    // query.
    advance(1999);
    EXPECT_EQ(queries(), base);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return contents(state).size() == 2; }, 20'000));
    // Three entries, one query.
    EXPECT_EQ(queries(), base + 1);
    EXPECT_FALSE(skeleton.contains(true)); // the list stayed on screen
    EXPECT_FALSE(state.reloadPending());
}

TEST_F(AnnouncementScreenTest, AnEntryBeforeTheFirstListIsTakenInByThatLoad)
{
    startSignedIn();
    // The list takes a second, which leaves room for an entry to arrive while the first load is
    // still running.
    AnnouncementScreenState state(
        {[](QString) { return listAfter({announcement("5", 1)}, 1'000); },
         [](QString, qint64) -> QCoro::Task<std::optional<UserProfile>> { co_return std::nullopt; }});
    state.start();
    notice(QStringLiteral("early"));
    // The running load covers the entry, so no reload is queued, neither now nor after the list is
    // in.
    EXPECT_FALSE(state.reloadPending());
    advance(1'000);
    ASSERT_TRUE(loaded(state));
    EXPECT_FALSE(state.reloadPending());
    EXPECT_EQ(authors(state), QStringList{"User 1"});
}

TEST_F(AnnouncementScreenTest, ComingBackToThePageReloadsSilentlyOnce)
{
    startSignedIn();
    AnnouncementScreenState state;
    // Tells the state that it is on its own page before the first load, so that this does not
    // count as coming back.
    state.locationChanged(QStringLiteral("/announcement"));
    state.start();
    ASSERT_TRUE(loaded(state));
    const qsizetype base = queries();
    // Only the query part differs, so the page was never left.
    state.locationChanged(QStringLiteral("/announcement?tab=1")); // still here
    processEvents();
    EXPECT_EQ(queries(), base);
    state.locationChanged(QStringLiteral("/chat"));
    // The change from another page to this one is what sets off the reload; loading() stays false,
    // so the list remains visible.
    state.locationChanged(QStringLiteral("/announcement"));
    EXPECT_FALSE(state.loading());
    ASSERT_TRUE(waitUntil([&] { return queries() == base + 1; }, 20'000));
    // Being told the same place again is not a return.
    state.locationChanged(QStringLiteral("/announcement"));
    processEvents();
    EXPECT_EQ(queries(), base + 1);
}

TEST_F(AnnouncementScreenTest, ALoadStartedEarlierNeverReplacesALaterOnesList)
{
    startSignedIn();
    auto calls = std::make_shared<int>(0);
    // Call 1 would finish at 1000 ms and call 2 at 100 ms, so the answers come in the opposite
    // order of the questions.
    AnnouncementScreenState state(
        {[calls](QString) {
             // The first load is slow and old; the user's refresh after it is quick and current.
             return ++*calls == 1 ? listAfter({announcement("1", 1, "stale")}, 1'000)
                                  : listAfter({announcement("2", 1, "current")}, 100);
         },
         [](QString, qint64) -> QCoro::Task<std::optional<UserProfile>> { co_return std::nullopt; }});
    state.start();
    state.load(true);
    advance(100);
    ASSERT_TRUE(waitUntil([&] { return contents(state) == QStringList{"current"}; }));
    EXPECT_FALSE(state.loading());
    // Brings the clock to 100 + 900 = 1000 ms, when the stale list arrives and has to be dropped.
    advance(900);
    processEvents();
    EXPECT_EQ(contents(state), QStringList{"current"});
}

TEST_F(AnnouncementScreenTest, AFailureBeforeAnyListGivesTheErrorAndAfterOneKeepsTheList)
{
    startSignedIn();
    auto calls = std::make_shared<int>(0);
    // No list was ever shown here, so the failure has to become the screen's error state.
    AnnouncementScreenState failing(
        {[calls](QString) { return failingList(calls); },
         [](QString, qint64) -> QCoro::Task<std::optional<UserProfile>> { co_return std::nullopt; }});
    failing.start();
    ASSERT_TRUE(waitUntil([&] { return failing.failed(); }));
    EXPECT_FALSE(failing.loading());
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Error, QStringLiteral("AnnouncementScreen: load failed")), 1);

    auto second = std::make_shared<int>(0);
    AnnouncementScreenState state(
        {[second](QString) {
             // failingList raises the same counter once more, which does no harm: only the first
             // call is told apart.
             return ++*second == 1 ? listAfter({announcement("1", 1, "kept")}, 0) : failingList(second);
         },
         [](QString, qint64) -> QCoro::Task<std::optional<UserProfile>> { co_return std::nullopt; }});
    state.start();
    ASSERT_TRUE(loaded(state));
    state.load(true);
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
    // The second load failed as well, but with a list at hand the error state stays off and the
    // old rows remain.
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(contents(state), QStringList{"kept"});
}

TEST_F(AnnouncementScreenTest, TheBadgeCountsUnreadEntriesAndClosingThePanelReadsThem)
{
    // Filed before the sign-in, so the inbox already holds all of them when the state is created.
    // One hundred is the first number beyond what the badge writes out.
    for (int i = 0; i < 100; ++i)
        fileAs(QStringLiteral("announcement.created"), QStringLiteral("t"), QString::number(i), QStringLiteral("U1"));
    startSignedIn();
    AnnouncementScreenState state;
    EXPECT_EQ(state.badge(), QStringLiteral("99+"));
    EXPECT_EQ(state.notices()->rowCount(), 100);
    // value_or(false) turns a wait that ran out into a failed assertion. One entry read leaves 99,
    // which is shown without the plus.
    ASSERT_TRUE(awaitTask(inbox().markOneRead(inbox().announcementNotifications().first()), 20'000).value_or(false));
    EXPECT_EQ(state.badge(), QStringLiteral("99"));
    // Closing marks the remaining 99 as read; at zero the badge text is empty rather than "0".
    state.noticesClosed();
    ASSERT_TRUE(waitUntil([&] { return state.badge().isEmpty(); }, 20'000));
}

TEST_F(AnnouncementScreenTest, AdminsCreateEditAndDeleteAndUsersAreRefused)
{
    startSignedIn();
    AnnouncementScreenState state;
    state.start();
    ASSERT_TRUE(loaded(state));
    EXPECT_FALSE(state.canManage());

    // The server refuses a user; the screen says so.
    ASSERT_TRUE(awaitVoid(state.runCreate(QStringLiteral("mine")), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to create announcement"));
    EXPECT_EQ(contents(state), QStringList{});

    // canManage() follows the profile held by the client, so changing the role at the server alone
    // would not be enough.
    makeAliceAdmin();
    EXPECT_TRUE(state.canManage());
    for (const char *empty : {"", "   "}) {
        // Clears the message, or the second round could pass on the text left by the first.
        SnackbarService::instance().show(QString());
        ASSERT_TRUE(awaitVoid(state.runCreate(QString::fromLatin1(empty)), 20'000));
        EXPECT_EQ(snackbar(), QStringLiteral("Content cannot be empty"));
    }
    // The one request is the refused one from above; empty content and blanks are stopped before
    // anything is sent.
    EXPECT_EQ(requests("/announcement/upload_announcement"), 1);

    ASSERT_TRUE(awaitVoid(state.runCreate(QStringLiteral("hello")), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Announcement created"));
    ASSERT_TRUE(waitUntil([&] { return contents(state) == QStringList{"hello"}; }, 20'000));
    EXPECT_EQ(authors(state), QStringList{"alice"});

    // Takes a row and returns without a task to await, so the test waits for the reloaded list
    // instead.
    state.saveEdit(0, QStringLiteral("hello, edited"));
    ASSERT_TRUE(waitUntil([&] { return contents(state) == QStringList{"hello, edited"}; }, 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Announcement updated"));

    // The role is taken away at the server: the edit fails and the list stays.
    fake.server->state().setRole(uid(), QStringLiteral("user"));
    // The client's profile was not refreshed and still says admin, so it is the server that
    // refuses here.
    ASSERT_TRUE(awaitVoid(state.runEdit(state.announcements()->at(0), QStringLiteral("nope")), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to update announcement"));
    ASSERT_TRUE(awaitVoid(state.runDelete(state.announcements()->at(0)), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to delete announcement"));
    EXPECT_EQ(contents(state), QStringList{"hello, edited"});

    fake.server->state().setRole(uid(), QStringLiteral("root"));
    ASSERT_TRUE(awaitVoid(state.runDelete(state.announcements()->at(0)), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Announcement deleted"));
    ASSERT_TRUE(waitUntil([&] { return contents(state).isEmpty(); }, 20'000));
}

// --- The screen offscreen -------------------------------------------------------------------------

class AnnouncementViewTest : public AnnouncementScreenTest {
protected:
    // The AlertLayer is part of the scene because the question before deleting appears there; the
    // delete test clicks its buttons.
    bool load(QmlHarness &h)
    {
        h.view().resize(900, 800);
        return h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.shell\nimport Pellmar.screens.announcements\n"
                          "ThemeScope { width: 900; height: 800\n"
                          " AnnouncementScreen { objectName: \"screen\"; anchors.fill: parent }\n"
                          " AlertLayer { } }");
    }
    // Null while no such card is visible, so tests can wait for a card or check that there is
    // none. The number is the row, 0 being the newest.
    static QQuickItem *cardAt(QmlHarness &h, int i)
    {
        return h.findVisible(QStringLiteral("announcementCard_%1").arg(i));
    }
};

TEST_F(AnnouncementViewTest, MarkdownShowsRawHtmlAsTextAndFetchesNothingAndOffIsPlainSelectableText)
{
    // Markdown and raw HTML in one text: the first pass renders it, the second has to show the
    // same characters untouched.
    post(bob,
         QStringLiteral("**Bold** <b>tag</b> <a href=\"http://127.0.0.1:1/a\">link</a> "
                        "<img src=\"http://127.0.0.1:1/pic.png\">"),
         1'700'000'000);
    startSignedIn();
    {
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(load(h)) << h.errors().toStdString();
        QQuickItem *card = nullptr;
        // The assignment inside the condition keeps the item found by the last try, so it need not
        // be searched for again.
        ASSERT_TRUE(waitUntil([&] { return (card = cardAt(h, 0)) != nullptr; }, 20'000));
        ASSERT_TRUE(h.waitSettled());
        EXPECT_TRUE(findItem(card, QStringLiteral("announcementMarkdown"), true));
        EXPECT_FALSE(findItem(card, QStringLiteral("announcementPlain"), true));
        // The page body is at most 720 wide in a wider window.
        EXPECT_LE(card->width(), 720.0);
        EXPECT_FALSE(findItem(card, QStringLiteral("announcementEdit"), true)); // not an admin
        EXPECT_EQ(h.findVisible(QStringLiteral("announcementAdd")), nullptr);
    }
    for (const fake::LoggedRequest &r : fake.server->requests())
        EXPECT_FALSE(r.request.path.contains(QLatin1String("pic.png")));

    // Changed after the first harness has gone out of scope, so the second one builds its cards
    // with the setting already off.
    setSetting(settings::enableMarkdownRendering.key.toString(), false);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = cardAt(h, 0)) != nullptr; }, 20'000));
    QQuickItem *plain = findItem(card, QStringLiteral("announcementPlain"), true);
    ASSERT_NE(plain, nullptr);
    // Compared with the text in the server's store, so asterisks and tags must all still be there.
    // There is one post, hence begin().
    EXPECT_EQ(plain->property("text").toString(),
              QString::fromStdString(fake::Announcements::all(*fake.server).begin()->value("content", std::string())));
    EXPECT_TRUE(plain->property("selectByMouse").toBool());
    EXPECT_EQ(plain->property("textFormat").toInt(), 0); // TextEdit.PlainText
    EXPECT_FALSE(findItem(card, QStringLiteral("announcementMarkdown"), true));
}

TEST_F(AnnouncementViewTest, AnAdminsPostReachesAnotherUserOverTheSocket)
{
    startSignedIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    // Waits for the first load to end with an empty list; an entry arriving earlier would be
    // covered by that load and give no reload to test.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("announcementEmpty")) != nullptr; }, 20'000));
    EXPECT_EQ(h.findVisible(QStringLiteral("announcementBadge")), nullptr);

    // bob's client posts: the server files the entry for everyone and pushes it to alice's socket.
    fake::Announcements::upload(*fake.server, bob, QStringLiteral("Harbour closes at 6"));
    QQuickItem *badge = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (badge = h.findVisible(QStringLiteral("announcementBadgeText"))) != nullptr; }, 20'000));
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("1"));
    // The badge comes with the entry, the card only with the reload, which still waits for the
    // clock.
    EXPECT_EQ(cardAt(h, 0), nullptr);
    // Uses the state's own constant, so the test follows when the delay is changed.
    advance(AnnouncementScreenState::kReloadDelayMs);
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = cardAt(h, 0)) != nullptr; }, 20'000));
    EXPECT_EQ(findItem(card, QStringLiteral("announcementAuthor"))->property("text").toString(), QStringLiteral("bob"));
    // The reload was silent: no skeleton beside or instead of the card.
    EXPECT_EQ(h.findVisible(QStringLiteral("announcementSkeleton")), nullptr);
}

TEST_F(AnnouncementViewTest, DeletingAsksFirstWithTheAnnouncementUnderTheQuestion)
{
    // The role is in place before the screen is built, so the add and delete buttons are there
    // from the start.
    makeAliceAdmin();
    post(uid(), QStringLiteral("Delete me"), 1'700'000'000);
    startSignedIn();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h)) << h.errors().toStdString();
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = cardAt(h, 0)) != nullptr; }, 20'000));
    EXPECT_NE(h.findVisible(QStringLiteral("announcementAdd")), nullptr);
    h.click(findItem(card, QStringLiteral("announcementDelete"), true));
    QQuickItem *preview = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (preview = h.findVisible(QStringLiteral("announcementDeletePreview"))) != nullptr; }, 20'000));
    EXPECT_EQ(preview->property("text").toString(), QStringLiteral("Delete me"));
    // Cancel: nothing sent.
    h.click(QStringLiteral("alertButton_0"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("announcementDeletePreview")) == nullptr; }));
    // Lets a request sent by mistake go out before the count is taken.
    processEvents();
    EXPECT_EQ(requests("/announcement/delete_announcement"), 0);
    // The card is looked up anew rather than through the earlier pointer, which may not outlive a
    // rebuilt list.
    h.click(findItem(cardAt(h, 0), QStringLiteral("announcementDelete"), true));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("alertButton_1")) != nullptr; }, 20'000));
    // Button 0 cancelled above; button 1 confirms, and only now is the deletion sent.
    h.click(QStringLiteral("alertButton_1"));
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Announcement deleted")));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("announcementEmpty")) != nullptr; }, 20'000));
}

} // namespace
} // namespace pm::test
