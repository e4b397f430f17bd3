// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket list: the user's own tickets and the staff queue with its scope, sort and filter,
// the quiet reloads, the names it fetches and the way back from a ticket.
#include "QmlHarness.h"
#include "TicketScreensFixture.h"
#include "screens/tickets/TicketFilterSheetState.h"
#include "screens/tickets/TicketListState.h"
#include "shell/router/RouteTable.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Tests here drive a TicketListState or the whole screen against the fake server and judge a
// reload by the number of requests the ticket desk has counted on a path and by the last body it
// got. Signing in decides the rest: alice is a plain user, sam has the admin role.
class TicketListTest : public TicketScreenTest {
protected:
    /// The list's load ended with the server asked n times on path.
    bool loaded(const TicketListState &list, int n, const char *path)
    {
        // The count must be met exactly: one request too many keeps this false until the 20
        // seconds are over. A silent load does not raise loading(), so after one of those the
        // count is what the wait depends on.
        return waitUntil([&] { return !list.loading() && calls(path) == n; }, 20'000);
    }
};

TEST(TicketFilters, CopyWithReplacesAndItsFlagsWin)
{
    // Four members are set, yet activeParts() is 3: the creator's uid and the text it was searched
    // by count as one part.
    const TicketFilter f{TicketType::report, TicketPriority::low, 42, QStringLiteral("42")};
    EXPECT_EQ(f.activeParts(), 3);
    EXPECT_EQ(f.copyWith({.type = TicketType::appeal}).type, TicketType::appeal);
    EXPECT_EQ(f.copyWith({.type = TicketType::appeal, .clearType = true}).type, std::nullopt);
    // clearCreator drops the uid and the query together, even with a new uid of 7 in the same
    // call. Type and priority stay, which makes 2 active parts.
    const TicketFilter noCreator = f.copyWith({.creatorUid = 7, .clearCreator = true});
    EXPECT_EQ(noCreator.creatorUid, std::nullopt);
    EXPECT_EQ(noCreator.creatorQuery, std::nullopt);
    EXPECT_EQ(noCreator.activeParts(), 2);
    EXPECT_EQ(TicketFilter::fromVariant(f.toVariant()), f);
    EXPECT_EQ(TicketFilter::fromVariant({}), TicketFilter{});
}

TEST(TicketRoutes, ATicketPageTakesItsIdAndTheListsCopy)
{
    using router::RouteTable;
    const QVariantMap extra{{QStringLiteral("ticket"), QVariantMap{{QStringLiteral("id"), 12}}},
                            {QStringLiteral("admin"), true}};
    // The match carries the path and the extra; pageFor() then merges both into args, so ticketId
    // comes from the path while ticket and admin come from the extra.
    const auto good = RouteTable::app().match(QStringLiteral("/tickets/12"), extra);
    ASSERT_TRUE(good);
    const router::PageSpec spec = RouteTable::app().pageFor(*good);
    EXPECT_EQ(good->route->screen, QStringLiteral("TicketDetailScreen"));
    EXPECT_TRUE(spec.errorKey.isEmpty());
    EXPECT_EQ(spec.args.value(QStringLiteral("ticketId")).toLongLong(), 12);
    EXPECT_TRUE(spec.args.value(QStringLiteral("admin")).toBool());
    EXPECT_EQ(spec.args.value(QStringLiteral("ticket")).toMap().value(QStringLiteral("id")).toInt(), 12);
    // "abc" still matches the route. The id is checked in pageFor(), which answers with an error
    // key instead of the match failing.
    const auto bad = RouteTable::app().match(QStringLiteral("/tickets/abc"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(RouteTable::app().pageFor(*bad).errorKey, QStringLiteral("invalidTicket"));
    EXPECT_EQ(router::routerText(QStringLiteral("invalidTicket"), QStringLiteral("en")),
              QStringLiteral("Invalid ticket"));
}

TEST_F(TicketListTest, WithoutASessionTheNoteTheButtonAndTheEmptyTextShowAndNothingIsAsked)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
TicketListScreen { width: 480; height: 640; args: ({adminView: false}) }
)")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("ticketListEmpty")) != nullptr; }));
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketNoticeBanner")));
    EXPECT_TRUE(h.find(QStringLiteral("ticketNoticeText"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Note: tickets on this page are suggestions to the server owner.")));
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketHelpFeedback")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketStaffBar")));
    EXPECT_EQ(h.find(QStringLiteral("ticketListTitle"))->property("text"), QStringLiteral("My tickets"));
    EXPECT_EQ(calls("/ticket/list") + calls("/ticket/queue"), 0);
}

TEST_F(TicketListTest, TheOwnListShowsCardsWithTheirTagsAndUnreadBadge)
{
    signIn();
    // Filed first, so it is the older one. Its empty title makes the card fall back to the
    // content, and its unread count of 2 brings up the badge.
    fake::TicketDesk::file(*server, uid, {{"title", ""}, {"content", "   starts with blanks"}, {"user_unread", 2}});
    fake::TicketDesk::file(
        *server, uid,
        {{"title", "Broken upload"}, {"content", "  details  "}, {"type", "report"}, {"priority", "urgent"}});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
TicketListScreen { width: 480; height: 800; args: ({adminView: false}) }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("ticketCard")).size() == 2; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    const QList<QQuickItem *> titles = h.findAll(QStringLiteral("ticketCardTitle"));
    const QList<QQuickItem *> previews = h.findAll(QStringLiteral("ticketCardPreview"));
    // Newest first: the titled report, then the one that shows its content as its title.
    EXPECT_EQ(titles.at(0)->property("text"), QStringLiteral("Broken upload"));
    // A preview is trimmed, "  details  " to "details", but content that stands in for a title
    // keeps its leading blanks.
    EXPECT_EQ(previews.at(0)->property("text"), QStringLiteral("details"));
    EXPECT_EQ(titles.at(1)->property("text"), QStringLiteral("   starts with blanks"));
    EXPECT_FALSE(previews.at(1)->isVisible());
    const QList<QQuickItem *> badges = h.findAll(QStringLiteral("ticketUnreadBadge"));
    EXPECT_FALSE(badges.at(0)->isVisible());
    EXPECT_TRUE(badges.at(1)->isVisible());
    QStringList chips;
    for (QQuickItem *chip : h.findAll(QStringLiteral("tintedLabelChip")))
        chips << chip->property("label").toString();
    // findAll() returns the chips of both cards, first card first, so the first three are the
    // report's: type, status, priority. No status was given when the ticket was filed, and it
    // shows as Open.
    EXPECT_EQ(chips.mid(0, 3), (QStringList{"Report", "Open", "Urgent"}));
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/ticket_list.png"));
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());
}

TEST_F(TicketListTest, StaffScopeAllSendsScopeAndBackSendsNone)
{
    signIn(true);
    TicketListState list;
    list.setAdminView(true);
    // Staff mode needs the admin role as well as the admin view, hence the staff sign-in above.
    EXPECT_TRUE(list.staffMode());
    list.start();
    ASSERT_TRUE(loaded(list, 1, "/ticket/queue"));
    // The default scope is expressed by leaving the key out, not by a value of its own; going back
    // from "all" must remove it again.
    EXPECT_FALSE(lastBody("/ticket/queue").contains("scope"));
    list.setAllTickets(true);
    ASSERT_TRUE(loaded(list, 2, "/ticket/queue"));
    EXPECT_EQ(lastBody("/ticket/queue")["scope"], "all");
    EXPECT_FALSE(list.loading()) << "a silent load keeps the list in place";
    list.setAllTickets(false);
    ASSERT_TRUE(loaded(list, 3, "/ticket/queue"));
    EXPECT_FALSE(lastBody("/ticket/queue").contains("scope"));
    list.setSort(QStringLiteral("time"));
    ASSERT_TRUE(loaded(list, 4, "/ticket/queue"));
    EXPECT_EQ(lastBody("/ticket/queue")["sort"], "time");
}

TEST_F(TicketListTest, TheQueueRouteWithoutAStaffRoleIsTheUsersOwnList)
{
    signIn();
    TicketListState list;
    list.setAdminView(true);
    EXPECT_FALSE(list.staffMode());
    list.start();
    ASSERT_TRUE(loaded(list, 1, "/ticket/list"));
    EXPECT_EQ(calls("/ticket/queue"), 0);
}

TEST_F(TicketListTest, TheCreatorResolvesByUidOrNameAndAnUnknownNameKeepsTheSheet)
{
    signIn(true);
    TicketFilterSheetState sheet;
    sheet.setProperty("staff", true);
    QSignalSpy applied(&sheet, &TicketFilterSheetState::applied);
    sheet.toggleType(QStringLiteral("appeal"));
    const int lookupsBefore = int(server->requestsTo(QStringLiteral("/auth/username/nobody")).size());
    // The text is trimmed and, being a number, taken as a uid: " 42 " becomes 42. With the toggled
    // type that makes 2 active parts.
    ASSERT_TRUE(awaitVoid(sheet.applyNow(QStringLiteral(" 42 ")), 20'000));
    ASSERT_EQ(applied.size(), 1);
    const TicketFilter first = TicketFilter::fromVariant(applied.at(0).at(0).toMap());
    EXPECT_EQ(first.creatorUid, 42);
    EXPECT_EQ(first.type, TicketType::appeal);
    EXPECT_EQ(first.activeParts(), 2);

    TicketFilterSheetState again;
    again.setProperty("staff", true);
    again.setInitialFilter(first.toVariant());
    EXPECT_EQ(again.creatorText(), QStringLiteral("42"));
    QSignalSpy appliedAgain(&again, &TicketFilterSheetState::applied);
    // reset() drops the type, while the creator's text is passed to applyNow() again and resolved
    // once more. That leaves 1 part of the 2 the sheet opened with.
    again.reset();
    ASSERT_TRUE(awaitVoid(again.applyNow(again.creatorText()), 20'000));
    ASSERT_EQ(appliedAgain.size(), 1);
    EXPECT_EQ(TicketFilter::fromVariant(appliedAgain.at(0).at(0).toMap()).activeParts(), 1) << "resolved again";

    TicketFilterSheetState names;
    names.setProperty("staff", true);
    QSignalSpy byName(&names, &TicketFilterSheetState::applied);
    ASSERT_TRUE(awaitVoid(names.applyNow(QStringLiteral("nobody")), 20'000));
    // The task finishes without applied being emitted, so an unknown name changes no filter; the
    // user learns of it through the snackbar.
    EXPECT_TRUE(byName.isEmpty());
    EXPECT_EQ(snackbar(), QStringLiteral("No such user"));
    EXPECT_GT(server->requestsTo(QStringLiteral("/auth/username/nobody")).size(), lookupsBefore);
    // The same sheet must still work after the failed lookup. The typed name stays in the filter
    // as creatorQuery, next to the uid it resolved to.
    ASSERT_TRUE(awaitVoid(names.applyNow(QStringLiteral("alice")), 20'000));
    ASSERT_EQ(byName.size(), 1);
    const TicketFilter alice = TicketFilter::fromVariant(byName.at(0).at(0).toMap());
    EXPECT_EQ(alice.creatorUid, uid);
    EXPECT_EQ(alice.creatorQuery, QStringLiteral("alice"));
}

TEST_F(TicketListTest, TheFilterBadgeCountsAndTheQueueCarriesTheFilter)
{
    signIn(true);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
TicketListScreen { width: 480; height: 640; args: ({adminView: true}) }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/queue") == 1; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketStaffBar")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketHelpFeedback")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketNoticeBanner")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketFilterBadge")));
    auto *list = h.root()->property("listState").value<TicketListState *>();
    ASSERT_TRUE(list);
    // Type and creator are set and the priority is not, so the badge reads 2. Applying the filter
    // triggers the second queue request by itself.
    list->applyFilter(TicketFilter{TicketType::appeal, std::nullopt, 42, QStringLiteral("42")}.toVariant());
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/queue") == 2; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketFilterBadge")));
    EXPECT_EQ(h.find(QStringLiteral("ticketFilterBadgeText"))->property("text").toString(), QStringLiteral("2"));
    EXPECT_EQ(lastBody("/ticket/queue")["type"], "appeal");
    EXPECT_EQ(lastBody("/ticket/queue")["creator_uid"], 42);
}

TEST_F(TicketListTest, Every60sAQuietReloadAndNoneWhileAFullLoadRuns)
{
    signIn();
    TicketListState list;
    list.start();
    ASSERT_TRUE(loaded(list, 1, "/ticket/list"));
    QSignalSpy changed(&list, &TicketListState::changed);
    advance(TicketListState::kRefreshIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/list") == 2; }, 20'000));
    for (const QList<QVariant> &unused : changed) {
        (void)unused;
        EXPECT_FALSE(list.loading()) << "silent";
    }
    // A full load under way: the counters' notice adds none.
    desk().script["/ticket/list"].push_back(fake::SecretReply::json(Json{{"tickets", Json::array()}}));
    // The delay holds the full load open long enough for quietRefresh() to be called in the middle
    // of it.
    desk().script["/ticket/list"].back().delayMs = 500;
    list.load(false);
    EXPECT_TRUE(list.loading());
    list.quietRefresh();
    ASSERT_TRUE(waitUntil([&] { return !list.loading(); }, 20'000));
    // Gives a wrongly queued reload the chance to reach the server before the count. Expected are
    // 3: the first load, the timed one and the full one.
    processEvents();
    EXPECT_EQ(calls("/ticket/list"), 3);
}

TEST_F(TicketListTest, AFailedLoadSaysSoWithRetryAndAFailedQuietReloadKeepsTheList)
{
    signIn();
    fake::TicketDesk::file(*server, uid, {{"title", "A"}});
    // A scripted reply is used up by one request. The first load gets this failure, and the retry
    // gets the desk's own answer with the ticket filed above.
    desk().script["/ticket/list"].push_back(fake::SecretReply::json(Json{{"success", false}, {"error", "busy"}}));
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
TicketListScreen { width: 480; height: 640; args: ({adminView: false}) }
)")) << h.errors().toStdString();
    auto *list = h.root()->property("listState").value<TicketListState *>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->loadFailed(); }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.findVisible(QStringLiteral("ticketListFailed")));
    EXPECT_FALSE(h.findVisible(QStringLiteral("ticketListEmpty"))) << "a failure is no empty list";

    list->load(false); // Retry
    ASSERT_TRUE(waitUntil([&] { return !list->loadFailed() && list->count() == 1; }, 20'000));
    desk().script["/ticket/list"].push_back(fake::SecretReply::plain("not json"));
    // load(true) is the silent kind: with a reply that cannot be parsed it must neither raise
    // loadFailed() nor drop the one ticket already shown.
    list->load(true);
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/list") == 3; }, 20'000));
    // The request is counted when the server gets it, which can be before the list has dealt with
    // the reply, so events are run before the state is checked.
    processEvents();
    EXPECT_FALSE(list->loadFailed());
    EXPECT_EQ(list->count(), 1);
}

TEST_F(TicketListTest, BlankNamesAreFetchedAndUnknownUntilThen)
{
    signIn(true);
    // A name of blanks and an empty one both count as missing, so creator and assignee each have
    // to be looked up by uid.
    fake::TicketDesk::file(*server, uid, {{"creator_name", "  "}, {"assignee_uid", staffUid}, {"assignee_name", ""}});
    TicketListState list;
    list.setAdminView(true);
    EXPECT_EQ(list.displayName(uid, QStringLiteral("  ")), QStringLiteral("Unknown user"));
    list.start();
    ASSERT_TRUE(waitUntil([&] { return list.displayName(uid, QString()) == QLatin1String("alice"); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return list.displayName(staffUid, QString()) == QLatin1String("sam"); }, 20'000));
    // A usable given name goes before the fetched one and is trimmed: " given " gives "given",
    // although "alice" is known by now.
    EXPECT_EQ(list.displayName(uid, QStringLiteral(" given ")), QStringLiteral("given"));
}

TEST_F(TicketListTest, TheListThatComesBackFromATicketShowsAtOnceAndReloadsOnceQuietly)
{
    signIn(true);
    const qint64 id = fake::TicketDesk::file(*server, uid, {{"title", "A"}});
    {
        // The inner scope destroys this list before the second is made, so what the second shows
        // at once must have been kept outside the object.
        TicketListState list;
        list.setAdminView(true);
        list.setAllTickets(true);
        list.start();
        ASSERT_TRUE(waitUntil([&] { return list.count() == 1 && !list.loading(); }, 20'000));
        // No page is opened in this test; asking for the row's location and extra is all that
        // stands for opening the ticket.
        EXPECT_EQ(list.ticketLocation(0), QStringLiteral("/tickets/") + QString::number(id));
        const QVariantMap extra = list.ticketExtra(0).toMap();
        EXPECT_TRUE(extra.value(QStringLiteral("admin")).toBool());
        EXPECT_EQ(ticketFromVariant(extra.value(QStringLiteral("ticket")))->id, id);
    } // the list goes while the ticket shows
    const int before = calls("/ticket/queue");
    TicketListState back;
    back.setAdminView(true);
    back.start();
    // Checked straight after start(), with no events run in between: the row is there at once and
    // the reload behind it is silent.
    EXPECT_FALSE(back.loading());
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(back.allTickets()) << "the scope is kept";
    ASSERT_TRUE(waitUntil([&] { return calls("/ticket/queue") == before + 1; }, 20'000));
    processEvents();
    EXPECT_EQ(calls("/ticket/queue"), before + 1);

    TicketListState fresh; // no ticket opened since: a plain first load
    fresh.setAdminView(true);
    // The kept rows were used up by the list before, so this one has to load in full and shows it
    // through loading().
    fresh.start();
    EXPECT_TRUE(fresh.loading());
}

} // namespace
