// SPDX-License-Identifier: GPL-3.0-or-later
// Group creation, search, profile and essence against the fake server: the name limits, the id
// and name searches with their badges, joining and the public preview's pages, and the essence
// list's paging through the room's history and its removal rights.
#include "GroupsFixture.h"
#include "endpoints/MessageCenter.h"
#include "screens/groups/GroupCreateState.h"
#include "screens/groups/GroupEssenceState.h"
#include "screens/groups/GroupProfileState.h"
#include "screens/groups/GroupSearchState.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/realtime/MessageActionsApi.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pm::test {
namespace {

// The fixture stands between the tests and the page states: a test prepares groups, messages or
// canned replies on the fake server, builds a state through a helper that runs it until its
// request or load is finished, then compares what the state shows with what the server logged. The
// server's log and the snackbar are shared within a test, so counts add up until clearLog() and an
// old text stays until it is replaced. The essence tests build on this fixture with helpers of
// their own.
class GroupPagesTest : public GroupsTest {
protected:
    // bob is a second account beside the signed-in uid(). Groups he owns are the ones where the
    // signed-in user can be a stranger, a plain member or an admin.
    void SetUp() override
    {
        GroupsTest::SetUp();
        bob = addUser(QStringLiteral("bob"));
    }
    /// What the page's create ends in: created (finished true) or the snackbar's text.
    std::pair<bool, QString> create(GroupCreateState &state)
    {
        bool created = false;
        // The slot writes to a local variable by reference, and the state outlives this call, so
        // the connection has to be cut before returning.
        const QMetaObject::Connection c = QObject::connect(&state, &GroupCreateState::finished,
                                                           [&](bool ok) { created = ok; });
        // Blanking the snackbar first makes an empty text at the end mean that this create showed
        // nothing, not that an earlier message was left over.
        SnackbarService::instance().show(QString());
        EXPECT_TRUE(awaitVoid(state.runCreate(), 20'000));
        QObject::disconnect(c);
        EXPECT_FALSE(state.submitting());
        return {created, snackbar()};
    }
    // The prompt answers and the router are connected before setArgs(), so they are in place when
    // the page starts working on its group. The wait ends once loading() is false, which holds for
    // a refused gid as well as for a loaded group.
    std::unique_ptr<GroupProfileState> profile(const QVariantMap &args)
    {
        auto state = std::make_unique<GroupProfileState>();
        answerPrompts(state.get());
        state->setRouter(router.get());
        state->setArgs(args);
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
        return state;
    }
    // The gid goes in last, so it wins over a "gid" key in extra. It is passed as text, which lets
    // tests hand over values such as "12ab" that name no group.
    static QVariantMap routeArgs(const QString &gid, const QVariantMap &extra = {})
    {
        QVariantMap args = extra;
        args.insert(QStringLiteral("gid"), gid);
        return args;
    }
    // The search has finished when this returns, so results(), routeOf() and hasSearched() can be
    // read without another wait.
    std::unique_ptr<GroupSearchState> searched(const QString &query)
    {
        auto state = std::make_unique<GroupSearchState>();
        EXPECT_TRUE(awaitVoid(state->runSearch(query), 20'000));
        return state;
    }
    qint64 bob = 0;
};

// --- Creation -------------------------------------------------------------------------------

TEST_F(GroupPagesTest, TheNameIsTrimmedAndCheckedAgainstTheServersLimitsInUtf16Units)
{
    // The limits are set on the server before a state exists, so the 2 and 10 in the expected
    // messages have to come from its information.
    server().info()["min_group_name_length"] = 2;
    server().info()["max_group_name_length"] = 10;
    struct Case {
        const char *name;
        QString entered;
        bool created;
        const char *message;
    };
    // Trimming comes before measuring. Three blanks become an empty name and get the message for
    // emptiness, not the one for length, while "  abcdefghij " is 13 units as typed but 10 once
    // trimmed, and so passes.
    const Case cases[] = {
        {"blank", QStringLiteral("   "), false, "Group name cannot be empty"},
        {"too short", QStringLiteral("A"), false, "Group name must be 2 to 10 characters"},
        {"ten letters in blanks", QStringLiteral("  abcdefghij "), true, ""},
        {"eleven letters", QStringLiteral("abcdefghijk"), false, "Group name must be 2 to 10 characters"},
        // Five emoji are ten UTF-16 units: the most the server takes; six are too many.
        {"five emoji", QString::fromUtf8("😀😀😀😀😀"), true, ""},
        {"six emoji", QString::fromUtf8("😀😀😀😀😀😀"), false, "Group name must be 2 to 10 characters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupCreateState state;
        state.setName(c.entered);
        // With a fresh log for each case, the count below is exactly 1 for a created group and 0
        // for a refused name, which shows that the check happens before anything is sent.
        server().clearLog();
        const auto [created, message] = create(state);
        EXPECT_EQ(created, c.created);
        EXPECT_EQ(message, QString::fromLatin1(c.message).isEmpty() ? QString() : QString::fromUtf8(c.message));
        EXPECT_EQ(callsTo("/group/create_group"), c.created ? 1 : 0);
        if (c.created) {
            EXPECT_EQ(lastBody("/group/create_group").value("groupname", std::string()),
                      c.entered.trimmed().toStdString());
        }
    }
}

TEST_F(GroupPagesTest, WithoutTheServersInformationAnyNameIsSentWithTheDefaults)
{
    // With /info answering 503 the page has no limits to apply, so a name of 80 letters goes out
    // and the server decides.
    server().route("GET", QStringLiteral("/info"),
                   [](fake::FakeServer &, const fake::Request &) { return fake::Response::text("down", 503); });
    GroupCreateState state;
    state.setName(QString(80, u'x'));
    state.setIntroduction(QStringLiteral("  "));
    const auto [created, message] = create(state);
    EXPECT_TRUE(created) << message.toStdString();
    const Json body = lastBody("/group/create_group");
    // In these lookups the fallback is the opposite of the expected value, or "-" for the texts,
    // so a key missing from the body fails the test instead of passing as a default.
    EXPECT_EQ(body.value("allow_direct_join", true), false);
    EXPECT_EQ(body.value("require_review", false), true);
    EXPECT_EQ(body.value("introduction", std::string("-")), "");
    EXPECT_EQ(body.value("enter_hint", std::string("-")), "");
}

TEST_F(GroupPagesTest, ARefusedOrUnreadableCreationKeepsTheFormOpen)
{
    struct Case {
        const char *name;
        fake::SecretReply reply;
        const char *message;
    };
    // A reply can succeed and still mean refusal: gid 0 is treated like the error reply and blames
    // the group count. A gid sent as the text "12" is not converted to a number; it ends in the
    // general failure message.
    const Case cases[] = {
        {"gid 0", fake::SecretReply::json(Json{{"gid", 0}}), "Creation failed, check group count limit"},
        {"no gid", fake::SecretReply::error(QStringLiteral("GROUP_LIMIT")), "Creation failed, check group count limit"},
        {"a text gid", fake::SecretReply::json(Json{{"gid", "12"}}), "Operation failed, please retry"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler stays installed after this pass of the loop, so it captures its own copy of
        // the reply.
        const fake::SecretReply reply = c.reply;
        server().secretRoute(QStringLiteral("/group/create_group"),
                             [reply](const fake::SecretCall &) { return reply; });
        GroupCreateState state;
        state.setName(QStringLiteral("Club"));
        const auto [created, message] = create(state);
        EXPECT_FALSE(created);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_FALSE(state.submitting());
    }
}

// --- Search ---------------------------------------------------------------------------------

TEST_F(GroupPagesTest, ANumberLooksTheGroupUpByIdAndAnythingElseSearchesByName)
{
    struct Case {
        const char *query;
        // An empty optional means the query is no id and is searched as a name.
        std::optional<qint64> id;
    };
    // Blanks around the number, a plus sign and hexadecimal are accepted: 0x7B is 7 * 16 + 11 =
    // 123. A blank inside, a prefix without digits or a stray letter makes it a name, and so do
    // twenty nines, which exceed the 64-bit maximum of 9223372036854775807. A negative number
    // still counts as an id.
    const Case cases[] = {
        {"123", 123},
        {" 123 ", 123},
        {"+123", 123},
        {"0x7B", 123},
        {"12a", {}},
        {"", {}},
        {"0x", {}},
        {"99999999999999999999", {}},
        {"-5", -5},
        {"1 2", {}},
        {"\xd9\xa1\xd9\xa2", {}}, // Arabic-Indic digits are a name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(group_search::groupIdQuery(QString::fromUtf8(c.query)), c.id);
    }

    const qint64 gid = group(bob, QStringLiteral("Chess club"), {}, Json{{"allow_direct_join", false}});
    // The club's row is stored a second time under the key 123, so the id searches below have a
    // known group to find. The copy keeps its name, which matters for the name search further
    // down.
    server().state().table(QStringLiteral("groups"))[std::to_string(123)] = server().state().table(
        QStringLiteral("groups"))[std::to_string(gid)];
    for (const char *query : {" 123 ", "+123", "0x7B"}) {
        SCOPED_TRACE(query);
        server().clearLog();
        auto state = searched(QString::fromLatin1(query));
        // Whatever the spelling, the request carries the plain decimal id.
        EXPECT_EQ(server().count(QStringLiteral("/group/group_info/123")), 1);
        ASSERT_EQ(state->results()->rowCount(), 1);
        EXPECT_EQ(state->routeOf(0), QStringLiteral("/group/123"));
    }
    server().clearLog();
    auto byName = searched(QStringLiteral("12a"));
    EXPECT_EQ(server().count(QStringLiteral("/group/groupname_search/12a")), 1);
    EXPECT_EQ(byName->results()->rowCount(), 0);
    // An empty result still counts as a search, which tells "nothing found" apart from the start
    // text.
    EXPECT_TRUE(byName->hasSearched());

    // A name search opens the profile with the row as its first data.
    auto state = searched(QStringLiteral("chess"));
    // Both rows called "Chess club" match, the created one and its copy under 123. The lower-case
    // query shows that letter case does not matter.
    ASSERT_EQ(state->results()->rowCount(), 2);
    const QVariantMap extra = state->extraOf(0);
    EXPECT_EQ(extra.value(QStringLiteral("groupName")).toString(), QStringLiteral("Chess club"));
    EXPECT_TRUE(extra.value(QStringLiteral("initialData")).toMap().contains(QStringLiteral("members")));

    // An unknown id and a blank query.
    auto missing = searched(QStringLiteral("424242"));
    EXPECT_EQ(missing->results()->rowCount(), 0);
    EXPECT_TRUE(missing->hasSearched());
    // A failed id lookup reaches the user as an empty result; the failure itself is only visible
    // in the log.
    EXPECT_TRUE(logged(QStringLiteral("GroupSearch: searchGroup failed")));
    ASSERT_TRUE(awaitVoid(missing->runSearch(QStringLiteral("  ")), 20'000));
    EXPECT_FALSE(missing->hasSearched()) << "the start text shows again";
}

TEST_F(GroupPagesTest, TheBadgeFollowsTheJoinFlags)
{
    struct Case {
        const char *name;
        Json row;
        const char *badge;
    };
    // Direct join is looked at first, so a row with both flags is "open". The text "1", "TRUE" in
    // capitals and the number 2 count as set, whereas "yes" does not. With neither flag set or
    // present, the group is by invitation only.
    const Case cases[] = {
        {"direct join as the text 1", Json{{"allow_direct_join", "1"}}, "open"},
        {"direct join TRUE", Json{{"allow_direct_join", "TRUE"}, {"require_review", true}}, "open"},
        {"review only", Json{{"allow_direct_join", false}, {"require_review", true}}, "approval"},
        {"review as 2", Json{{"require_review", 2}}, "approval"},
        {"neither", Json::object(), "inviteOnly"},
        {"yes is no flag", Json{{"allow_direct_join", "yes"}}, "inviteOnly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(group_search::badgeKey(c.row), QString::fromLatin1(c.badge));
    }
    // A row without a gid has no picture and opens "/group/0".
    server().route("GET", QStringLiteral("/group/groupname_search/noid"),
                   [](fake::FakeServer &, const fake::Request &) {
                       // Rows of a name search are arrays read by position, not objects with keys.
                       // The null in the first cell stands where the gid belongs and is read as 0.
                       return fake::Response::json(
                           Json::array({Json::array({nullptr, 1, "No id", "[]", 0, "", "", true, false})}));
                   });
    auto state = searched(QStringLiteral("noid"));
    ASSERT_EQ(state->results()->rowCount(), 1);
    EXPECT_EQ(state->routeOf(0), QStringLiteral("/group/0"));
    EXPECT_EQ(role(*state->results(), 0, "avatarUrl"), QString());
    EXPECT_EQ(role(*state->results(), 0, "badge"), QStringLiteral("Open to join"));
}

// --- Profile --------------------------------------------------------------------------------

TEST_F(GroupPagesTest, ANonMemberJoinsDirectlyOrAppliesAndOnlyTheBooleanWaits)
{
    const qint64 open = group(bob, QStringLiteral("Open"));
    auto direct = profile(routeArgs(QString::number(open)));
    EXPECT_EQ(direct->actionKind(), QStringLiteral("join"));
    EXPECT_EQ(direct->ownerLine(), QStringLiteral("@bob"));
    ASSERT_TRUE(awaitVoid(direct->runJoinGroup(), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Joined the group"));
    // The prompt for a message belongs to groups with review, so a direct join must not have asked
    // for one.
    EXPECT_TRUE(prompts.isEmpty()) << "no review, no message";
    // Joining makes the page load again, and the action turns from "join" to "send" only with the
    // new data, hence the second wait.
    ASSERT_TRUE(waitUntil([&] { return !direct->loading(); }, 20'000));
    EXPECT_EQ(direct->actionKind(), QStringLiteral("send"));
    direct->act();
    EXPECT_EQ(router->location(), QStringLiteral("/chat/G%1").arg(open));

    const qint64 reviewed = group(bob, QStringLiteral("Reviewed"), {}, Json{{"require_review", true}});
    auto applying = profile(routeArgs(QString::number(reviewed)));
    // The answers are used up in order: the first prompt is cancelled, the second returns a text
    // with blanks around it that must be trimmed before sending.
    answers = {std::nullopt, QStringLiteral("  I play chess  ")};
    ASSERT_TRUE(awaitVoid(applying->runJoinGroup(), 20'000));
    EXPECT_EQ(prompts.size(), 1);
    // The one call counted here is the direct join into the first group, as the log has not been
    // cleared since. A cancelled prompt that still sent its request would make it two.
    EXPECT_EQ(callsTo("/group/join"), 1) << "a cancelled message sends nothing";
    ASSERT_TRUE(awaitVoid(applying->runJoinGroup(), 20'000));
    EXPECT_EQ(lastBody("/group/join").value("message", std::string()), "I play chess");
    EXPECT_EQ(applying->actionKind(), QStringLiteral("pending"));
    EXPECT_EQ(snackbar(), QStringLiteral("Application submitted, pending admin approval"));

    // The text "true" is no pending answer.
    const qint64 odd = group(bob, QStringLiteral("Odd"));
    // This replaces the server's own join: it only answers and stores no member, so the group can
    // still be joined afterwards. Only a JSON boolean true may put the page into the pending
    // state.
    server().secretRoute(QStringLiteral("/group/join"), [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"pending", "true"}});
    });
    auto oddly = profile(routeArgs(QString::number(odd)));
    ASSERT_TRUE(awaitVoid(oddly->runJoinGroup(), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Joined the group"));
    EXPECT_FALSE(oddly->requestPending());

    server().secretRoute(QStringLiteral("/group/join"),
                         [](const fake::SecretCall &) { return fake::SecretReply::plain("", 500); });
    // A new state starts without anything remembered from the previous join, so the "join" action
    // checked below is what a failed attempt leaves behind.
    auto failing = profile(routeArgs(QString::number(odd)));
    ASSERT_TRUE(awaitVoid(failing->runJoinGroup(), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to join the group"));
    EXPECT_EQ(failing->actionKind(), QStringLiteral("join"));
}

TEST_F(GroupPagesTest, TheProfileSeedsFromTheRouteAndShowsMemberTilesToNonMembers)
{
    const qint64 carol = addUser(QStringLiteral("carol"));
    // No account is created for 777, so its tile has to fall back to "User 777". The owner is not
    // in this list but is counted and shown, which makes three members.
    const qint64 gid = group(bob, QStringLiteral("Tiles"),
                             {{carol, QStringLiteral("admin")}, {777, QStringLiteral("member")}},
                             Json{{"allow_direct_join", false}, {"require_review", false}});
    auto state = profile(routeArgs(QString::number(gid)));
    EXPECT_EQ(state->actionKind(), QStringLiteral("inviteOnly"));
    EXPECT_EQ(state->reviewText(), QStringLiteral("No admin approval required"));
    EXPECT_EQ(state->memberCountText(), QStringLiteral("3"));
    ASSERT_TRUE(state->showMembers());
    EXPECT_EQ(column(*state->members(), "name"),
              (QStringList{QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("User 777")}));
    // A plain member gets an empty label; only the owner and the admin are named.
    EXPECT_EQ(column(*state->members(), "roleLabel"),
              (QStringList{QStringLiteral("Owner"), QStringLiteral("Admin"), QString()}));
    EXPECT_FALSE(state->showPreview());

    // A member sees neither, even where the messages are public; the route's list names the user.
    const qint64 mine = group(bob, QStringLiteral("Mine"), {{uid(), QStringLiteral("member")}},
                              Json{{"public_messages", true}});
    // The route's data lists uid() among the members, as a search row would, so the page can know
    // the user as a member from its first data.
    auto member = profile(routeArgs(QString::number(mine),
                                    {{QStringLiteral("initialData"),
                                      QVariantMap{{QStringLiteral("groupname"), QStringLiteral("From search")},
                                                  {QStringLiteral("members"), QVariantList{bob, uid()}}}}}));
    EXPECT_TRUE(member->isMember());
    EXPECT_FALSE(member->showMembers());
    EXPECT_FALSE(member->showPreview());
    // The absent preview is not merely hidden: no history was requested for a member, although
    // this group's messages are public.
    EXPECT_EQ(callsTo("/message/history"), 0);
}

TEST_F(GroupPagesTest, SignedOutOrUnknownTheProfileShowsWhatTheRouteGave)
{
    // A gid that names no group (none, no integer, not above 0) is refused: nothing is asked for
    // it and no "Group 0" is shown; the row still shows the text as given.
    for (const QVariantMap &args : {QVariantMap{}, routeArgs(QStringLiteral("12ab")), routeArgs(QStringLiteral("0")),
                                    routeArgs(QStringLiteral("-4"))}) {
        auto refused = profile(args);
        EXPECT_TRUE(refused->invalidGroup());
        EXPECT_FALSE(refused->loadFailed());
        EXPECT_TRUE(refused->groupName().isEmpty());
        EXPECT_TRUE(refused->avatarUrl().isEmpty());
    }
    // This covers all four refused routes above, as nothing cleared the log between them.
    EXPECT_EQ(callsTo("/group/preview"), 0);
    auto odd = profile(routeArgs(QStringLiteral("12ab")));
    EXPECT_EQ(odd->gidText(), QStringLiteral("12ab"));
    // With neither a name nor a uid for the owner, only the "@" remains.
    EXPECT_EQ(odd->ownerLine(), QStringLiteral("@"));

    // The owner's uid without a name reads "@<uid>".
    auto seeded = profile(routeArgs(QStringLiteral("999"),
                                    {{QStringLiteral("initialData"), QVariantMap{{QStringLiteral("creater"), 42}}}}));
    EXPECT_EQ(seeded->ownerLine(), QStringLiteral("@42"));
    // No group 999 was set up and the route's data carries no join flags, so the page offers no
    // way to join.
    EXPECT_EQ(seeded->actionKind(), QStringLiteral("inviteOnly"));

    seeded->copyGroupId();
    ASSERT_TRUE(waitSnackbar(QStringLiteral("Group ID copied")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
}

TEST_F(GroupPagesTest, ThePublicPreviewPagesBackFiftyAtATime)
{
    const qint64 gid = group(bob, QStringLiteral("Public"), {}, Json{{"public_messages", true}});
    const QString room = QStringLiteral("G%1").arg(gid);
    // 120 messages make pages of 50, 50 and 20, so the tests below see two full pages and a short
    // one.
    history().addMessages(room, 120, bob);
    auto state = profile(routeArgs(QString::number(gid)));
    ASSERT_TRUE(state->showPreview());
    // The messages load separately from the profile, so the wait inside profile() does not cover
    // them.
    ASSERT_TRUE(waitUntil([&] { return state->previewLoaded() && !state->messagesLoading(); }, 20'000));
    EXPECT_EQ(state->preview()->rowCount(), 50);
    EXPECT_TRUE(state->hasMoreMessages());
    EXPECT_EQ(role(*state->preview(), 0, "sender"), QStringLiteral("bob"));
    // The cursor is kept before paging because loading moves it. The next request must ask for
    // messages before exactly this mid, or pages would overlap or leave gaps.
    const std::optional<qint64> cursor = state->oldestMid();
    ASSERT_TRUE(cursor);

    ASSERT_TRUE(awaitVoid(state->runLoadOlderPreview(), 20'000));
    EXPECT_EQ(state->preview()->rowCount(), 100);
    EXPECT_EQ(lastBody("/message/history").value("before_mid", qint64(0)), *cursor);
    EXPECT_TRUE(state->hasMoreMessages());
    ASSERT_TRUE(awaitVoid(state->runLoadOlderPreview(), 20'000));
    EXPECT_EQ(state->preview()->rowCount(), 120);
    EXPECT_FALSE(state->hasMoreMessages()) << "a page under 50 is the last";
    const std::optional<qint64> oldest = state->oldestMid();

    // An empty page keeps the list and its cursor, and hides the button.
    ASSERT_TRUE(awaitVoid(state->runLoadOlderPreview(), 20'000));
    EXPECT_EQ(state->preview()->rowCount(), 120);
    EXPECT_EQ(state->oldestMid(), oldest);
    EXPECT_FALSE(state->hasMoreMessages());
}

// --- Essence --------------------------------------------------------------------------------

class GroupEssenceTest : public GroupPagesTest {
protected:
    std::unique_ptr<GroupEssenceState> essence(qint64 gid)
    {
        auto state = std::make_unique<GroupEssenceState>();
        state->setGid(gid);
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
        return state;
    }
    // The sequence number counts from the oldest message, so in a room of 800 number 790 is recent
    // and 3 is ancient. The result is dereferenced without a check, so the message must already
    // have been added.
    qint64 midAt(const QString &room, qint64 seq) { return history().message(room, seq)->at("mid").get<qint64>(); }
    void mark(qint64 gid, qint64 mid)
    {
        // The mark is set through the API as the signed-in user, who therefore needs the right to
        // do so at that moment. A failed call counts as false. The assertion leaves only this
        // helper, so the calling test records the failure but runs on.
        ASSERT_TRUE(awaitTask(api::addEssence(uid(), *AuthState::instance().password(), gid, mid)).value_or(false));
    }
};

TEST_F(GroupEssenceTest, TheListIsNewestFirstAndPagesBackAtMostTenTimes)
{
    const qint64 gid = group(uid(), QStringLiteral("Essence"), {{bob, QStringLiteral("member")}});
    const QString room = QStringLiteral("G%1").arg(gid);
    history().addMessages(room, 800, bob);
    const qint64 recent = midAt(room, 790);
    const qint64 older = midAt(room, 600);
    const qint64 ancient = midAt(room, 3); // past ten older pages
    // The marking order differs from both the oldest-first and the newest-first order, so the
    // expected list can only come from sorting.
    for (qint64 mid : {older, ancient, recent})
        mark(gid, mid);
    // Clearing here keeps the marking out of the log, so the history calls counted below belong to
    // the page's own load.
    server().clearLog();

    auto state = essence(gid);
    ASSERT_FALSE(state->loadFailed());
    EXPECT_EQ(state->essenceIds(), (QList<qint64>{recent, older, ancient}));
    EXPECT_TRUE(state->messagesById().value(recent).has_value());
    EXPECT_TRUE(state->messagesById().value(older).has_value());
    EXPECT_FALSE(state->messagesById().value(ancient).has_value()) << "its tile shows the bare id";
    EXPECT_EQ(role(*state->rows(), 2, "mid"), QString::number(ancient));
    // The limit is the newest page plus the older ones. Without it, a mark from long ago would
    // make the page walk through the whole history.
    EXPECT_LE(historyCallsFor(room).size(), 1 + GroupEssenceState::kMaxOlderPages);
    EXPECT_TRUE(state->canManage());

    // Nothing marked: only the newest page.
    const qint64 empty = group(uid(), QStringLiteral("Nothing"));
    history().addMessages(QStringLiteral("G%1").arg(empty), 200, bob);
    server().clearLog();
    auto none = essence(empty);
    EXPECT_EQ(none->count(), 0);
    // The room holds 200 messages, yet with no mark to look for there is no reason to page back.
    EXPECT_EQ(historyCallsFor(QStringLiteral("G%1").arg(empty)).size(), 1);
}

TEST_F(GroupEssenceTest, ManagersAndSiteAdminsRemoveAndTheListReloadsInPlace)
{
    const qint64 gid = group(bob, QStringLiteral("Rights"), {{uid(), QStringLiteral("Admin")}});
    const QString room = QStringLiteral("G%1").arg(gid);
    history().addMessages(room, 5, bob);
    const qint64 mid = midAt(room, 5);
    // The role is stored in lower case while essences are added or removed on the server, and as
    // "Admin" only while the page loads, so the mixed case tests the page's own reading of the
    // role.
    fake::setGroupRole(server(), gid, uid(), QStringLiteral("admin"));
    mark(gid, mid);
    // The role in any letter case counts.
    Json &g = server().state().table(QStringLiteral("groups"))[std::to_string(gid)];
    g["roles"][std::to_string(uid())] = "Admin";
    auto state = essence(gid);
    EXPECT_TRUE(state->canManage());
    g["roles"][std::to_string(uid())] = "admin";
    int loadingShown = 0;
    // Connected after the first load, this adds 1 for each change signalled while loading() is
    // true. A sum of 0 means the removal's reload never switched the page back to its loading
    // view.
    QObject::connect(state.get(), &GroupEssenceState::changed, [&] { loadingShown += state->loading(); });
    ASSERT_TRUE(awaitVoid(state->runRemoveEssence(mid), 20'000));
    EXPECT_EQ(state->count(), 0) << "0 essences";
    EXPECT_EQ(loadingShown, 0) << "the reload keeps the list on screen";

    // A plain member may not; the server refuses one who tries.
    mark(gid, mid);
    // The message is marked again while the user is still an admin and the role is lowered only
    // afterwards, since a plain member has no such right.
    fake::setGroupRole(server(), gid, uid(), QStringLiteral("member"));
    auto member = essence(gid);
    EXPECT_FALSE(member->canManage());
    // The method is called directly although canManage() is false. This reaches the server's
    // refusal, after which the essence must still be listed.
    ASSERT_TRUE(awaitVoid(member->runRemoveEssence(mid), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_EQ(member->count(), 1);
}

TEST_F(GroupEssenceTest, AFailedQueryShowsTheFailurePanel)
{
    const qint64 gid = group(uid(), QStringLiteral("Broken essence"));
    server().secretRoute(QStringLiteral("/group/query_essence"),
                         [](const fake::SecretCall &) { return fake::SecretReply::plain("", 500); });
    // essence() waits for loading() to become false, so this also shows that a failed query ends
    // the loading state.
    auto state = essence(gid);
    EXPECT_TRUE(state->loadFailed());
    EXPECT_TRUE(logged(QStringLiteral("GroupEssence load failed")));
}

} // namespace
} // namespace pm::test
