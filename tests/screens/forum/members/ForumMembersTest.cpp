// SPDX-License-Identifier: GPL-3.0-or-later
// The members sheet: which rows an admin and the owner may act on, the role editor's suggestions,
// the names filled in eight at a time, and invites, removals and role changes that the fake server
// grants or refuses by rank.
#include "../detail/ForumDetailFixture.h"
#include "screens/forum/members/ForumMembersState.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"

#include <QAbstractItemModelTester>

using namespace pm;
using namespace pm::test;

namespace {

// Sets just the three fields that the rows of these tests depend on. The forum id "1" is the one
// the batch test gives its state.
ForumMember memberOf(qint64 uid, qint64 role)
{
    ForumMember m;
    m.forumId = QStringLiteral("1");
    m.accountUid = QString::number(uid);
    m.role = role;
    return m;
}

class ForumMembersTest : public ForumDetailTest {
protected:
    // Starts from the live ports, so requests really travel to the fake server, and replaces what
    // a test has to steer. The signer is built from signedIn here, so a test sets signedIn before
    // it calls this.
    ForumMembersPorts membersPorts()
    {
        ForumMembersPorts p = ForumMembersPorts::live();
        p.baseUrl = answeringBase(base());
        p.signer = signerFor(signedIn, kPassword);
        // Reads confirmAnswer when the question is asked, not when the ports are built, so one
        // sheet can be refused first and confirmed later.
        p.confirmRemove = [this]() -> QCoro::Task<bool> {
            const bool answer = confirmAnswer;
            co_return answer;
        };
        p.snackbar = [this](QString text) { toasts.append(text); };
        return p;
    }
    /// The sheet as the forum page opens it, for the signed-in user's row.
    std::unique_ptr<ForumMembersState> sheet(ForumMembersPorts p)
    {
        auto s = std::make_unique<ForumMembersState>(std::move(p));
        s->setProperty("forumId", QString::number(fid));
        // The list is fetched as bob whoever is signed in; signedIn decides only which of the rows
        // is handed over as the user's own. A user who is not in the list gets no setMyMember
        // call.
        auto members = await(api::getMembers(bob, kPassword, fid));
        for (const ForumMember &m : members) {
            if (m.accountUid == QString::number(signedIn))
                s->setMyMember(m);
        }
        s->setMemberList(members);
        return s;
    }
    // Returns a copy of the row, so a test has to call it again after each change to see the new
    // state. Callers that use -> directly rely on the uid being in the list; the removal check
    // tests for nullopt instead.
    std::optional<ForumMemberRow> rowOf(ForumMembersState &s, qint64 uid)
    {
        for (const ForumMemberRow &r : s.model().rows()) {
            if (r.member.accountUid == QString::number(uid))
                return r;
        }
        return std::nullopt;
    }
};

} // namespace

TEST(ForumMemberRules, RowButtonsFollowTheRanks)
{
    struct Case {
        const char *what;
        qint64 mine, theirs;
        bool own;
        ForumMemberActions actions;
    };
    // The two flags are edit, then remove. An admin at 50 may only remove, and only rows below 50.
    // An owner may do both to 99 but nothing to 100, and a higher number does not help: 150
    // against 100 still gives no buttons.
    const Case cases[] = {
        {"member sees nothing", 0, 0, false, {}},
        {"admin removes a member", 50, 0, false, {false, true}},
        {"admin leaves another admin", 50, 50, false, {}},
        {"admin leaves the owner", 50, 100, false, {}},
        {"admin leaves their own row", 50, 50, true, {}},
        {"owner edits and removes an admin", 100, 99, false, {true, true}},
        {"owner edits and removes a member", 100, 0, false, {true, true}},
        {"owner leaves another owner row", 150, 100, false, {}},
        {"owner leaves their own row", 100, 100, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(forumMemberActions(c.mine, c.theirs, c.own), c.actions) << c.what;

    // Both edges of the admin range are probed: 50 and 99 are admins, while one step outside on
    // either side, 49 and 100, gives another label.
    EXPECT_EQ(forumRoleLabel(100), QStringLiteral("Owner"));
    EXPECT_EQ(forumRoleLabel(99), QStringLiteral("Admin"));
    EXPECT_EQ(forumRoleLabel(50), QStringLiteral("Admin"));
    EXPECT_EQ(forumRoleLabel(49), QStringLiteral("Member"));

    struct Suggest {
        const char *text;
        QList<int> roles;
    };
    // A number keeps the roles whose digits contain it, not just those that start with it: "0"
    // matches 50 as well as 0, "5" matches only 50, and "7" matches nothing. Text that is no
    // number filters nothing, just like an empty field.
    for (const Suggest &s :
         {Suggest{"", {50, 0}}, Suggest{"5", {50}}, Suggest{"0", {50, 0}}, Suggest{"7", {}}, Suggest{"abc", {50, 0}}})
        EXPECT_EQ(forumRoleSuggestions(QString::fromLatin1(s.text)), s.roles) << s.text;

    // Blanks around the number are dropped. No number gives nullopt rather than 0, because 0 is
    // itself a valid role, that of a plain member.
    EXPECT_EQ(typedInteger(QStringLiteral(" 42 ")), std::optional<qint64>(42));
    EXPECT_EQ(typedInteger(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(typedInteger(QString()), std::nullopt);
}

// One member is "1 member", not "1 members"; the Chinese counts have no plural form.
TEST_F(ForumMembersTest, TheCountTakesTheSingularForOneInEachLanguage)
{
    const AppLocalizations *en = &AppLocalizationsEn::instance();
    const AppLocalizations *zh = &AppLocalizationsZh::instance();
    const AppLocalizations *och = &AppLocalizationsOch::instance();
    const struct {
        const AppLocalizations *language;
        int count;
        const char *text;
    } cases[] = {{en, 0, "0 members"}, {en, 1, "1 member"}, {en, 2, "2 members"},
                 {zh, 1, "1 位成员"},  {zh, 3, "3 位成员"}, {och, 1, "1 位成員"}};
    for (const auto &c : cases) {
        // The language is switched before the state is built, and each case gets a state of its
        // own, so no text from the previous language can carry over.
        L10n::instance().setActive(c.language);
        ForumMembersState state(membersPorts());
        QList<ForumMember> members;
        for (int i = 0; i < c.count; ++i)
            members << memberOf(100 + i, 0);
        state.setMemberList(members);
        EXPECT_EQ(state.countText(), QString::fromUtf8(c.text)) << c.count;
    }
    // The active language is shared by the whole process, and other tests here compare English
    // texts. The loop uses EXPECT, which does not return early, so a failed case still reaches
    // this reset.
    L10n::instance().setActive(en);
}

TEST_F(ForumMembersTest, TwentyMembersAreNamedInBatchesOfEightWithARedrawAfterEach)
{
    int inFlight = 0;
    // One slot per number of redraws seen so far. The fourth has to stay 0: a profile asked for
    // after the third redraw would be counted there.
    QList<int> batchSizes{0, 0, 0, 0};
    // The port needs the state's redraw count, yet the state is built from the port. The pointer
    // closes that circle and must be set before the member list starts any profile call.
    ForumMembersState *shown = nullptr;
    ForumMembersPorts p = membersPorts();
    p.profile = [&](QString, qint64 uid) -> QCoro::Task<std::optional<UserProfile>> {
        ++inFlight;
        ++batchSizes[shown->profileRedraws()]; // the batch is told by the redraws before it
        // Holds each call open until the test moves the clock, so the calls of one batch overlap
        // and inFlight shows how many run together.
        co_await sleepFor(10);
        --inFlight;
        if (uid == 42)
            co_return std::nullopt;
        co_return profileOf(uid, QStringLiteral("user%1").arg(uid));
    };
    ForumMembersState state(std::move(p));
    shown = &state;
    // Checks the model's signals and indexes through every later change, and aborts the test on
    // the first inconsistency.
    QAbstractItemModelTester tester(&state.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    state.setProperty("forumId", QStringLiteral("1"));
    QList<ForumMember> members;
    for (int i = 0; i < 19; ++i)
        members << memberOf(100 + i, 0);
    members << memberOf(42, 0);
    state.setMemberList(members);
    // At once: the count, and every row named by its uid.
    EXPECT_EQ(state.countText(), QStringLiteral("20 members"));
    EXPECT_EQ(state.model().rows().first().name, QStringLiteral("UID:100"));
    for (int batch = 0; batch < 3; ++batch) {
        // Each round waits for a batch to start, lets its answers through with 10 ms, then waits
        // for the one redraw that ends it. The next batch is then counted under the next index.
        ASSERT_TRUE(waitUntil([&] { return inFlight > 0; }));
        EXPECT_LE(inFlight, 8);
        advance(10);
        ASSERT_TRUE(waitUntil([&] { return state.profileRedraws() == batch + 1; }));
    }
    // 19 numbered members and uid 42 make 20, which split into 8, 8 and 4.
    EXPECT_EQ(batchSizes, (QList<int>{8, 8, 4, 0}));
    EXPECT_EQ(state.model().rows().first().name, QStringLiteral("user100"));
    // The uid without a profile keeps its fallback name, in the subtitle too.
    const ForumMemberRow unknown = state.model().rows().last();
    EXPECT_EQ(unknown.name, QStringLiteral("UID:42"));
    EXPECT_EQ(unknown.subtitle, QStringLiteral("Member · @UID:42"));
}

TEST_F(ForumMembersTest, TheOwnerReRolesAndRemovesWhileTheServerRefusesWhatTheRankDoesNotAllow)
{
    const qint64 carol = server->state().addAccount(QStringLiteral("carol"), kPassword);
    fake::setForumRole(*server, fid, alice, fake::kForumAdmin);
    fake::setForumRole(*server, fid, carol, fake::kForumMember);

    // The admin: remove only on carol's row; a role change she tries anyway is refused and kept.
    signedIn = alice;
    auto admin = sheet(membersPorts());
    EXPECT_EQ(rowOf(*admin, carol)->actions, (ForumMemberActions{false, true}));
    EXPECT_EQ(rowOf(*admin, bob)->actions, ForumMemberActions{});
    EXPECT_EQ(rowOf(*admin, alice)->actions, ForumMemberActions{});
    ASSERT_TRUE(awaitVoid(admin->changeRoleNow(QString::number(carol), 50)));
    // takeLast also removes the toast, so each later check sees only messages that came after it.
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Failed to update role"));
    EXPECT_EQ(fake::forumRole(*server, fid, carol), std::optional<qint64>(0));
    EXPECT_EQ(rowOf(*admin, carol)->member.role, 0) << "the sheet keeps the old role";
    // Nor may she remove the owner, whatever the client sends.
    ASSERT_TRUE(awaitVoid(admin->removeNow(QString::number(bob))));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Failed to remove member"));
    EXPECT_EQ(fake::forumRole(*server, fid, bob), std::optional<qint64>(100));

    // Invites: a text that is no uid keeps the dialog; " 42 " sends uid 42.
    EXPECT_FALSE(admin->invite(QStringLiteral("abc")));
    EXPECT_FALSE(admin->invite(QString()));
    const int invitesBefore = calls(QStringLiteral("/forum/add_member"));
    EXPECT_TRUE(admin->invite(QStringLiteral(" 42 ")));
    ASSERT_TRUE(waitUntil([&] { return calls(QStringLiteral("/forum/add_member")) == invitesBefore + 1; }));
    EXPECT_EQ((*server->requestsTo(QStringLiteral("/forum/add_member")).last().inner)["target_uid"], 42);
    // invite returns before the server has answered, so the toast is waited for, unlike after the
    // awaited calls above.
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("Failed to invite member")); }))
        << "there is no account 42";

    // The owner: edit and remove on every row below 100; 100 itself is sent as typed.
    signedIn = bob;
    auto owner = sheet(membersPorts());
    EXPECT_EQ(rowOf(*owner, alice)->actions, (ForumMemberActions{true, true}));
    EXPECT_EQ(rowOf(*owner, bob)->actions, ForumMemberActions{});
    owner->changeRole(QString::number(carol), QString()); // Save with an empty field sends nothing
    // Gives a request started by mistake the chance to go out before the count is read. The single
    // call counted below is alice's refused attempt.
    processEvents();
    const int changesBefore = calls(QStringLiteral("/forum/change_member_role"));
    EXPECT_EQ(changesBefore, 1);
    ASSERT_TRUE(awaitVoid(owner->changeRoleNow(QString::number(carol), 100)));
    EXPECT_EQ((*server->requestsTo(QStringLiteral("/forum/change_member_role")).last().inner)["new_role"], 100);
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Role"));
    // Nobody changes the owner's row, the owner included.
    ASSERT_TRUE(awaitVoid(owner->changeRoleNow(QString::number(bob), 0)));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Failed to update role"));
    EXPECT_EQ(fake::forumRole(*server, fid, bob), std::optional<qint64>(100));

    // Removal: cancelled sends nothing; confirmed removes and reloads the rows.
    confirmAnswer = false;
    const int removalsBefore = calls(QStringLiteral("/forum/remove_member"));
    ASSERT_TRUE(awaitVoid(owner->removeNow(QString::number(alice))));
    EXPECT_EQ(calls(QStringLiteral("/forum/remove_member")), removalsBefore);
    confirmAnswer = true;
    ASSERT_TRUE(awaitVoid(owner->removeNow(QString::number(alice))));
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Remove Member"));
    // The rows are reloaded after the removal, so the sheet may still show alice for a moment. Bob
    // and carol then remain.
    ASSERT_TRUE(waitUntil([&] { return !rowOf(*owner, alice).has_value(); }, 15'000));
    EXPECT_EQ(owner->count(), 2);
}
