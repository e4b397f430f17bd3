// SPDX-License-Identifier: GPL-3.0-or-later
// The account management screen against the role-enforcing fake server: pages of 50 with the
// pager and count, the local search, the create and edit requests, role changes, ban, unban and
// delete, and each refusal of the server as the screen's failure text.
#include "../AdminFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/admin/accounts/AccountManagementState.h"
#include "services/admin/AdminAccountsApi.h"
#include "shell/router/AppRouter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Drives the account screen's state, and in two tests the real QML screen, against the fake
// server. A state test signs in, makes the state and loads a page, in that order, then compares
// the bodies the server received, the server's own records and the snackbar text.
class AccountManagementTest : public AdminTest {
protected:
    // Only the confirm port is replaced, so requests still take the live way to the fake server.
    // The caller has to keep the returned pointer, because the helpers below reach the object
    // through state, which owns nothing.
    std::unique_ptr<AccountManagementState> makeState()
    {
        AccountManagementPorts ports = AccountManagementPorts::live();
        // Stands in for the dialog: it notes the title and whether the action is marked
        // destructive, then answers at once with confirmAnswer. A test sets that answer before it
        // starts the action.
        ports.confirm = [this](QString title, QString, QString, QString, bool destructive) -> QCoro::Task<bool> {
            asked.append({title, destructive});
            const bool answer = confirmAnswer;
            co_return answer;
        };
        auto made = std::make_unique<AccountManagementState>(std::move(ports));
        state = made.get();
        return made;
    }
    // Reads the model's rows, so the names come in display order and with the search already
    // applied.
    QStringList shownNames() const
    {
        QStringList out;
        for (const AccountRow &row : state->model().rows())
            out.append(row.profile.username);
        return out;
    }
    // Gives the member names of the latest body sent to this path, in the order they were sent, so
    // a test can catch an optional member that should have been left out.
    QStringList keysOf(const QString &path) const
    {
        QStringList out;
        const Json body = sentBody(path);
        for (const auto &[key, value] : body.items())
            out.append(QString::fromStdString(key));
        return out;
    }
    int callsTo(const QString &path) const { return int(server->requestsTo(path).size()); }
    QString uidOf(qint64 uid) const { return QString::number(uid); }
    // A failed ASSERT leaves this helper and not the test that called it, so the test runs on with
    // whatever rows the state had before.
    void load(int page = 1) { ASSERT_TRUE(awaitVoid(state->loadNow(page), 15'000)); }
    // Queues one reply for the next list request. Once it is used up, later loads get the next
    // queued reply or the fake server's own accounts.
    void scriptList(const Json &reply)
    {
        fake::AccountDesk::of(*server).script["/auth/manage/list"].push_back(fake::SecretReply::json(reply));
    }

    // Null until makeState runs, and dangling once the pointer it returned is gone.
    AccountManagementState *state = nullptr;
    QList<std::pair<QString, bool>> asked;
    bool confirmAnswer = true;
};

// The uid is text so that a test can also send one that is no number, such as "x1". The stat goes
// out exactly as given, which lets the tests feed in odd spellings.
Json account(const char *uid, const char *name, const char *stat, const char *email = "")
{
    return Json{{"uid", uid}, {"username", name}, {"stat", stat}, {"email", email}, {"create_time", 0}};
}

} // namespace

TEST_F(AccountManagementTest, AccountsComeFiftyAPageWithThePagerAndTheServersTotal)
{
    // The fixture's three accounts and these 117 make 120, which is three pages of 50 with 20 on
    // the last. The numbers are padded to three digits, from u000 to u116.
    for (int i = 0; i < 117; ++i)
        server->state().addAccount(QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("pw"));
    signIn(Role::admin);
    auto accounts = makeState();
    load();
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/list")), (Json{{"page", 1}, {"page_size", 50}}));
    EXPECT_EQ(state->model().rowCount(), 50);
    EXPECT_EQ(state->countText(), QStringLiteral("120 users"));
    EXPECT_TRUE(state->showsPager());
    EXPECT_FALSE(state->canGoBack());
    EXPECT_TRUE(state->canGoOn());
    EXPECT_EQ(state->pagerText(), QStringLiteral("Page 1 of 3 (120 users)"));

    load(3);
    // Two full pages hold the first 100 of the 120 accounts, so 20 remain. A page is replaced and
    // not added to; otherwise the count would be higher.
    EXPECT_EQ(state->model().rowCount(), 20);
    EXPECT_EQ(state->currentPage(), 3);
    EXPECT_TRUE(state->canGoBack());
    EXPECT_FALSE(state->canGoOn());

    // The next button follows has_more alone; one page has no pager.
    scriptList(Json{{"users", Json::array()},
                    {"pagination", {{"page", 1}, {"total", 90}, {"total_pages", 2}, {"has_more", false}}}});
    load();
    // The reply has no users, but its two pages are enough to show the pager. Page 1 of 2 would
    // suggest there is more to see; has_more is false, so the next button stays off.
    EXPECT_TRUE(state->showsPager());
    EXPECT_FALSE(state->canGoOn());
    EXPECT_EQ(state->emptyText(), QStringLiteral("No users found"));
    scriptList(Json{{"users", Json::array({account("1", "a", "user")})},
                    {"pagination", {{"page", 1}, {"total", 1}, {"total_pages", 1}, {"has_more", false}}}});
    load();
    EXPECT_FALSE(state->showsPager());
}

TEST_F(AccountManagementTest, TheSearchFiltersTheLoadedPageWithoutAskingTheServer)
{
    signIn(Role::admin);
    auto accounts = makeState();
    // Checks the model's signals and indexes while the rows are filtered and reloaded, and aborts
    // at the first breach. It is declared after accounts and so is destroyed before the model it
    // watches.
    QAbstractItemModelTester tester(state->accounts(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The replies are untidy on purpose: a padded and capitalised role, a role the app does not
    // know, an upper-case e-mail and an account with no e-mail.
    scriptList(Json{{"users",
                     Json::array({account("12", "ann", " Admin ", "ann@x"), account("112", "bo", "moderator"),
                                  account("120", "cy", "banned", "CY@mail"), account("7", "Dee", "root")})},
                    {"pagination", {{"page", 1}, {"total", 137}, {"total_pages", 3}, {"has_more", true}}}});
    load();
    // Taken after the load, so the comparison below shows that none of the searches sent a
    // request.
    const int requests = callsTo(QStringLiteral("/auth/manage/list"));
    // "12" is found anywhere in a uid, so it matches 12, 112 and 120 but not 7. The search text is
    // trimmed and its case ignored, and "mail" finds cy by e-mail alone. The empty search at the
    // end brings back all four rows.
    const struct {
        const char *search;
        QStringList shown;
    } cases[] = {
        {"12", {"ann", "bo", "cy"}},
        {"  DEE ", {"Dee"}},
        {"mail", {"cy"}},
        {"", {"ann", "bo", "cy", "Dee"}},
    };
    for (const auto &c : cases) {
        state->setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(shownNames(), c.shown) << c.search;
    }
    EXPECT_EQ(callsTo(QStringLiteral("/auth/manage/list")), requests);
    // The count stays at the server's total of 137, although the page has four rows and the search
    // hides some of them.
    EXPECT_EQ(state->countText(), QStringLiteral("137 users"));
    state->setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(state->emptyText(), QStringLiteral("No users match your search"));
    // The search is cleared because the checks below address rows by position: row 0 is ann and
    // row 1 is bo.
    state->setSearchText(QString());

    const QList<AccountRow> &rows = state->model().rows();
    EXPECT_EQ(rows[0].role, QStringLiteral("admin"));
    // "moderator" is not a known role and falls back to the lowest one, user. An unknown word from
    // the server therefore grants no rights in the list.
    EXPECT_EQ(rows[1].role, QStringLiteral("user"));
    // The role argument is a Qt item role, which picks the piece of data to read, and not an
    // account's role.
    const auto roleOf = [&](int row, int role) { return state->model().data(state->model().index(row), role); };
    EXPECT_EQ(roleOf(0, AccountListModel::SubtitleRole), QStringLiteral("UID 12  · ann@x"));
    // Without an e-mail the separator is left out, but the two spaces after the uid remain.
    EXPECT_EQ(roleOf(1, AccountListModel::SubtitleRole), QStringLiteral("UID 112  "));
    EXPECT_EQ(roleOf(0, AccountListModel::AvatarRole),
              QStringLiteral("%1/avatar/get_avatar/user/12?v=0").arg(selectedBaseUrl()));
    // An admin does not reach admin and root accounts.
    EXPECT_FALSE(roleOf(0, AccountListModel::CanBanRole).toBool());
    // bo came as "moderator" and counts as a plain user, so an admin may ban that account.
    EXPECT_TRUE(roleOf(1, AccountListModel::CanBanRole).toBool());

    // A reload that changes one account's e-mail tells the view exactly those roles of that row.
    QSignalSpy changed(state->accounts(), &QAbstractItemModel::dataChanged);
    scriptList(Json{{"users",
                     Json::array({account("12", "ann", " Admin ", "ann@y"), account("112", "bo", "moderator"),
                                  account("120", "cy", "banned", "CY@mail"), account("7", "Dee", "root")})},
                    {"pagination", {{"page", 1}, {"total", 137}, {"total_pages", 3}, {"has_more", true}}}});
    load();
    // Four rows came back and one differs, so one signal is expected. Rebuilding the whole list
    // would give no dataChanged at all, and refreshing every row would give too many.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    // The third argument of dataChanged is the list of roles. The subtitle contains the e-mail and
    // so changes along with it; leaving it out would keep the old address on the card.
    EXPECT_EQ(changed[0][2].value<QList<int>>(),
              (QList<int>{AccountListModel::EmailRole, AccountListModel::SubtitleRole}));
}

TEST_F(AccountManagementTest, CreatingSendsOnlyWhatWasGivenWithThePasswordAsTyped)
{
    signIn(Role::root);
    auto accounts = makeState();
    load(1);
    // Each form is paired with the fields that must show an error. A username of spaces counts as
    // empty, but passwords are compared as typed: "a " and "a" differ, and " a" given twice is
    // fine.
    const struct {
        QVariantMap form;
        QStringList errors;
    } checks[] = {
        {{{"username", " "}, {"password", "a"}, {"confirm", "a"}}, {"username"}},
        {{{"username", "x"}, {"password", ""}, {"confirm", ""}}, {"password"}},
        {{{"username", "x"}, {"password", "a "}, {"confirm", "a"}}, {"confirm"}},
        {{{"username", "x"}, {"password", " a"}, {"confirm", " a"}}, {}},
    };
    for (const auto &c : checks)
        EXPECT_EQ(state->createErrors(c.form).keys(), c.errors) << c.errors.join(',').toStdString();
    EXPECT_EQ(state->createErrors({{"password", "a"}}).value("confirm"), QStringLiteral("Passwords do not match"));

    // The username is trimmed and the password keeps its spaces, since trimming it would store
    // something other than what was typed. The blank e-mail and the two empty texts must not
    // become members of the request.
    ASSERT_TRUE(awaitVoid(state->createNow({{"username", " neo "},
                                            {"password", " s3cret "},
                                            {"confirm", " s3cret "},
                                            {"role", "admin"},
                                            {"email", "  "},
                                            {"sign", ""},
                                            {"introduction", ""}}),
                          15'000));
    EXPECT_EQ(keysOf(QStringLiteral("/auth/manage/create")), (QStringList{"username", "target_password", "new_auth"}));
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/create"))["target_password"], " s3cret ");
    EXPECT_EQ(snackbar(), QStringLiteral("Account created"));
    // The new name reaches the list with a reload that may still be running, so the test waits for
    // it and does not look once.
    ASSERT_TRUE(waitUntil([&] { return shownNames().contains(QStringLiteral("neo")); }, 15'000));
    const fake::Account *neo = server->state().accountByName(QStringLiteral("neo"));
    ASSERT_TRUE(neo);
    EXPECT_EQ(neo->role, QStringLiteral("admin"));
    EXPECT_EQ(neo->password, QStringLiteral(" s3cret "));
    EXPECT_FALSE(state->creating());

    // The name is taken by now, so the server refuses. The request is still sent, which lets one
    // call check both the full set of six members and the failure text.
    ASSERT_TRUE(awaitVoid(state->createNow({{"username", "neo"},
                                            {"password", "p"},
                                            {"confirm", "p"},
                                            {"role", "user"},
                                            {"email", "n@x"},
                                            {"sign", " hi "},
                                            {"introduction", "x"}}),
                          15'000));
    EXPECT_EQ(keysOf(QStringLiteral("/auth/manage/create")),
              (QStringList{"username", "target_password", "new_auth", "email", "sign", "introduction"}));
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/create"))["sign"], "hi");
    EXPECT_EQ(snackbar(),
              QStringLiteral("Could not create account. Check whether the username exists and your permissions."));
}

TEST_F(AccountManagementTest, AnEditSendsOnlyTheFieldsThatDifferFromThePrefill)
{
    server->state().setEmail(uid, QStringLiteral("alice@x"));
    // The sign is kept in a table of its own under the uid as text, and the screen must bring it
    // into the prefill from there.
    server->state().table(QStringLiteral("profile_fields"))[std::to_string(uid)] = Json{{"personal_sign", "hello"}};
    signIn(Role::admin);
    auto accounts = makeState();
    load();
    // These values are what editNow later compares the form with, so they have to match what the
    // server holds.
    const QVariantMap prefill = state->editPrefill(uidOf(uid));
    EXPECT_EQ(prefill.value("email"), QStringLiteral("alice@x"));
    EXPECT_EQ(prefill.value("sign"), QStringLiteral("hello"));

    // One field for each case: username and sign match the prefill and are left out, the emptied
    // e-mail is left out as well, the password goes as typed and the introduction is trimmed.
    ASSERT_TRUE(awaitVoid(state->editNow(uidOf(uid),
                                         {{"username", "alice"},
                                          {"password", " new pw "},
                                          {"email", ""},
                                          {"sign", "hello"},
                                          {"introduction", " About me "}}),
                          15'000));
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/update")),
              (Json{{"change_uid", uid}, {"target_password", " new pw "}, {"introduction", "About me"}}));
    EXPECT_EQ(snackbar(), QStringLiteral("Account updated"));
    EXPECT_EQ(server->state().account(uid)->password, QStringLiteral(" new pw "));
    EXPECT_EQ(server->state().account(uid)->email, QStringLiteral("alice@x")); // the empty field kept it

    // An empty new password sends none; a required username stops the edit before any request.
    ASSERT_TRUE(awaitVoid(state->editNow(uidOf(uid), {{"username", " alicia "}, {"password", ""}}), 15'000));
    // Comparing the whole body also shows that fields missing from the form, such as e-mail and
    // sign, are not sent as empty values.
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/update")), (Json{{"change_uid", uid}, {"username", "alicia"}}));
    ASSERT_TRUE(waitUntil([&] { return shownNames().contains(QStringLiteral("alicia")); }, 15'000));
    const int sent = callsTo(QStringLiteral("/auth/manage/update"));
    // The call still finishes normally, so the unchanged request count is the proof that the blank
    // name stopped it.
    ASSERT_TRUE(awaitVoid(state->editNow(uidOf(uid), {{"username", "  "}}), 15'000));
    EXPECT_EQ(callsTo(QStringLiteral("/auth/manage/update")), sent);
}

TEST_F(AccountManagementTest, RoleChangesBanUnbanAndDeleteReachTheServerAndReloadThePage)
{
    // Root is needed here, because an admin may not change the role of another admin such as sam.
    signIn(Role::root);
    auto accounts = makeState();
    load();
    const QVariantList rows = state->roleRows(uidOf(adminUid));
    // The rows below are read by position, so the test has to stop here if the count is wrong.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toMap().value("label"), QStringLiteral("Admin"));
    EXPECT_TRUE(rows[1].toMap().value("current").toBool());
    EXPECT_EQ(rows[1].toMap().value("subtitle"), QStringLiteral("Current role"));
    EXPECT_EQ(state->roleSheetTitle(uidOf(adminUid)), QStringLiteral("Change role of sam"));

    // The current role's row does nothing.
    ASSERT_TRUE(awaitVoid(state->changeRoleNow(uidOf(adminUid), QStringLiteral("admin")), 10'000));
    EXPECT_EQ(callsTo(QStringLiteral("/auth/change_auth")), 0);
    ASSERT_TRUE(awaitVoid(state->changeRoleNow(uidOf(adminUid), QStringLiteral("user")), 15'000));
    EXPECT_EQ(sentBody(QStringLiteral("/auth/change_auth")), (Json{{"change_uid", adminUid}, {"new_auth", "user"}}));
    EXPECT_EQ(snackbar(), QStringLiteral("sam: role changed to User"));
    EXPECT_EQ(server->state().account(adminUid)->role, QStringLiteral("user"));

    // Saying no must end the action before a request goes out. The ban path is counted because its
    // total is still 0 at this point.
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->toggleBanNow(uidOf(uid)), 10'000));
    EXPECT_EQ(callsTo(QStringLiteral("/auth/manage/ban")), 0);
    confirmAnswer = true;
    ASSERT_TRUE(awaitVoid(state->toggleBanNow(uidOf(uid)), 15'000));
    EXPECT_EQ(asked.last(), (std::pair<QString, bool>{"Ban User", true}));
    EXPECT_EQ(snackbar(), QStringLiteral("alice has been banned"));
    EXPECT_TRUE(server->state().account(uid)->banned);
    // The same call now unbans, so it depends on the row already showing alice as banned. There is
    // no ban request this time: unbanning goes out as a role change to "user", and its question is
    // not marked destructive.
    ASSERT_TRUE(awaitVoid(state->toggleBanNow(uidOf(uid)), 15'000));
    EXPECT_EQ(asked.last(), (std::pair<QString, bool>{"Unban User", false}));
    EXPECT_EQ(sentBody(QStringLiteral("/auth/change_auth")), (Json{{"change_uid", uid}, {"new_auth", "user"}}));
    EXPECT_EQ(snackbar(), QStringLiteral("alice has been unbanned"));
    EXPECT_FALSE(server->state().account(uid)->banned);

    ASSERT_TRUE(awaitVoid(state->deleteNow(uidOf(uid)), 15'000));
    EXPECT_EQ(asked.last(), (std::pair<QString, bool>{"Delete User", true}));
    EXPECT_EQ(snackbar(), QStringLiteral("alice has been deleted"));
    EXPECT_FALSE(server->state().account(uid));
    // Checked without waiting, so the row has to be gone by the time deleteNow finishes.
    EXPECT_FALSE(shownNames().contains(QStringLiteral("alice")));
}

TEST_F(AccountManagementTest, TheServersRefusalsReachTheScreenAsItsFailureTexts)
{
    signIn(Role::admin);
    auto accounts = makeState();
    load();
    // Another root promoted alice after the page was loaded: the admin's ban and delete are refused.
    server->state().setRole(uid, QStringLiteral("admin"));
    // The loaded row still shows alice as a user, so the screen asks and sends the request. The
    // refusal comes from the server, and each of the three actions must turn it into its own text.
    ASSERT_TRUE(awaitVoid(state->toggleBanNow(uidOf(uid)), 15'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to ban user"));
    ASSERT_TRUE(awaitVoid(state->deleteNow(uidOf(uid)), 15'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to delete user"));
    ASSERT_TRUE(awaitVoid(state->editNow(uidOf(uid), {{"username", "x"}}), 15'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to update account"));
    EXPECT_FALSE(server->state().account(uid)->banned);

    // What the screen never offers is refused by the server all the same.
    const qint64 me = *AuthState::instance().uid();
    const QString pw = *AuthState::instance().password();
    // Takes the call by value because a task can be moved but not copied. It is true when the
    // server answered no; a call that gives no answer in ten seconds has no value to read.
    const auto refused = [&](QCoro::Task<bool> call) { return !awaitTask(std::move(call), 10'000).value(); };
    // These calls go past the screen's own checks: banning the root account, deleting oneself,
    // changing one's own role and naming a uid that does not exist.
    EXPECT_TRUE(refused(api::manageBanUser(me, pw, rootUid)));
    EXPECT_TRUE(refused(api::manageDeleteUser(me, pw, me)));
    EXPECT_TRUE(refused(api::changeAuth(me, pw, me, QStringLiteral("user"))));
    EXPECT_TRUE(refused(api::changeAuth(me, pw, adminUid + 100, QStringLiteral("user"))));
    // alice has to be a plain user again first. Otherwise the next call could be refused because
    // its target is an admin, and would not show that an admin may not promote a user.
    server->state().setRole(uid, QStringLiteral("user"));
    EXPECT_TRUE(refused(api::changeAuth(me, pw, uid, QStringLiteral("admin"))));
    EXPECT_TRUE(refused(api::manageCreateUser(me, pw, {"eve", "pw", "root", {}, {}, {}})));
    EXPECT_EQ(server->state().account(uid)->role, QStringLiteral("user"));
    EXPECT_FALSE(server->state().accountByName(QStringLiteral("eve")));

    // A failed load keeps the list and says so with Retry.
    const int shown = state->model().rowCount();
    // Refuses the next request to this path, so the load below fails although the session is in
    // order.
    fake::AdminDesk::of(*server).refuseNext << QStringLiteral("/auth/manage/list");
    load();
    EXPECT_EQ(state->error(), QStringLiteral("loadFailed"));
    // The old rows stay beside the error, so a passing failure does not empty the screen.
    EXPECT_EQ(state->model().rowCount(), shown);
}

TEST_F(AccountManagementTest, APlainUserIsRefusedTheListAndTheScreenAsksNothing)
{
    signIn(Role::user);
    const qint64 me = *AuthState::instance().uid();
    // The direct call shows that the server itself turns a plain user away, apart from what the
    // screen does before asking.
    EXPECT_FALSE(
        awaitTask(api::manageListUsers(me, *AuthState::instance().password(), selectedBaseUrl(), 1), 10'000).value());
    // Counted after the direct call above, which reached the same path and would otherwise look
    // like a request from the screen.
    const int before = callsTo(QStringLiteral("/auth/manage/list"));
    auto accounts = makeState();
    EXPECT_FALSE(state->admin());
    load();
    EXPECT_EQ(callsTo(QStringLiteral("/auth/manage/list")), before);
    EXPECT_EQ(state->error(), QStringLiteral("unauthorized"));
}

TEST_F(AccountManagementTest, DevicesAndPunishmentsOpenForTheAccountsUid)
{
    signIn(Role::root);
    auto accounts = makeState();
    // One uid is no number and one is, so the same two actions can be tried with a uid that cannot
    // be read and one that can.
    scriptList(Json{{"users", Json::array({account("x1", "odd", "user"), account("42", "ann", "user")})},
                    {"pagination", {{"page", 1}, {"total", 2}, {"total_pages", 1}, {"has_more", false}}}});
    load();
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    state->setRouter(&router);
    state->viewDevices(QStringLiteral("42"));
    EXPECT_EQ(router.location(), QStringLiteral("/session-devices"));
    const QVariantMap args = router.topPage().value("args").toMap();
    // The row holds the uid as text, and the devices page must receive it as a number.
    EXPECT_EQ(args.value("uid"), QVariant(qint64(42)));
    EXPECT_EQ(args.value("username"), QStringLiteral("ann"));
    state->viewDevices(QStringLiteral("x1"));
    // The page is given no uid here. Passing 0 or the raw text instead would look like a real
    // account to its reader.
    EXPECT_FALSE(router.topPage().value("args").toMap().value("uid").isValid());
    EXPECT_EQ(state->punishTarget(QStringLiteral("42")), 42);
    // -1 marks a uid that cannot be read, since this function returns a plain number and has no
    // empty value to give.
    EXPECT_EQ(state->punishTarget(QStringLiteral("x1")), -1);
}

TEST_F(AccountManagementTest, TheScreenShowsCardsWithBadgesAndHidesWhatTheViewerCannotDo)
{
    signIn(Role::admin);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AccountManagementScreen { width: 900; height: 700 }
)")) << h.errors().toStdString();
    // The screen loads its list by itself, so the three cards appear some time after the QML is in
    // place.
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("accountCard")).size() == 3; }, 15'000));
    QStringList badges;
    for (QQuickItem *badge : h.findAll(QStringLiteral("accountCardRole")))
        badges.append(badge->property("text").toString());
    // The order matters beyond this check: the card menus below are taken by position, and the
    // second one has to be the admin's.
    EXPECT_EQ(badges, (QStringList{"User", "Admin", "Root"}));
    EXPECT_EQ(h.find(QStringLiteral("accountCount"))->property("text"), QStringLiteral("3 users"));
    EXPECT_FALSE(h.findVisible(QStringLiteral("accountPager")));

    // The admin's own card: Edit and View Devices only.
    QList<QQuickItem *> menus = h.findAll(QStringLiteral("accountCardMenu"));
    ASSERT_EQ(menus.size(), 3);
    h.click(menus[1]);
    // Waiting for Edit proves that the menu is open. Without that, the checks for missing entries
    // would pass on a menu that had not appeared yet.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("accountMenu_edit")) != nullptr; }, 10'000));
    EXPECT_TRUE(h.findVisible(QStringLiteral("accountMenu_devices")));
    for (const char *hidden : {"accountMenu_role", "accountMenu_ban", "accountMenu_punish", "accountMenu_delete"})
        EXPECT_FALSE(h.findVisible(QString::fromLatin1(hidden))) << hidden;
}

TEST_F(AccountManagementTest, TheCreateDialogChecksItsFieldsAndTheRoleSheetChangesARole)
{
    signIn(Role::root);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AccountManagementScreen { width: 900; height: 800 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("accountCard")).size() == 3; }, 15'000));

    // The popups' own transitions run to their ends before a press lands.
    const auto popup = [&](const char *name) { return h.root()->findChild<QObject *>(QLatin1String(name)); };
    // The opened property turns true after the enter transition has ended, while visible is
    // already true at its start. A press sent in between could miss its target.
    const auto opened = [&](const char *name) {
        return waitUntil([&] { return popup(name) && popup(name)->property("opened").toBool(); }, 10'000);
    };
    // A popup stays visible until its exit transition is over. The popup must also exist, so a
    // misspelt name times out and does not pass for a closed one.
    const auto closed = [&](const char *name) {
        return waitUntil([&] { return popup(name) && !popup(name)->property("visible").toBool(); }, 10'000);
    };
    h.click(QStringLiteral("accountCreate"));
    ASSERT_TRUE(opened("accountCreateDialog"));
    QStringList roles;
    QQuickItem *roleBox = h.find(QStringLiteral("accountFormRole"));
    for (int i = 0; i < roleBox->property("count").toInt(); ++i) {
        QString label;
        // The labels are read through ComboBox's textAt, so the list does not have to be opened.
        // The call returns its result through the label argument.
        QMetaObject::invokeMethod(roleBox, "textAt", Q_RETURN_ARG(QString, label), Q_ARG(int, i));
        roles.append(label);
    }
    EXPECT_EQ(roles, (QStringList{"User", "Admin", "Root", "Banned"}));
    h.typeText(h.find(QStringLiteral("accountFormUsername")), QStringLiteral("neo"));
    h.typeText(h.find(QStringLiteral("accountFormPassword")), QStringLiteral("pw1"));
    h.typeText(h.find(QStringLiteral("accountFormConfirm")), QStringLiteral("pw2"));
    h.click(QStringLiteral("accountFormSubmit"));
    ASSERT_TRUE(
        waitUntil([&] { return h.findVisible(QStringLiteral("accountFormError_confirm")) != nullptr; }, 10'000));
    EXPECT_EQ(h.find(QStringLiteral("accountFormError_confirm"))->property("text"),
              QStringLiteral("Passwords do not match"));
    // The mismatch has to be caught in the dialog, before anything is sent.
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/auth/manage/create")).isEmpty());
    // Sets the whole text at once, which replaces the "pw2" typed before.
    h.find(QStringLiteral("accountFormConfirm"))->setProperty("text", QStringLiteral("pw1"));
    h.click(QStringLiteral("accountFormSubmit"));
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("accountCard")).size() == 4; }, 15'000));
    // The role box was not touched, so this also fixes the default role as user. The empty
    // optional fields are left out of the request.
    EXPECT_EQ(sentBody(QStringLiteral("/auth/manage/create")),
              (Json{{"username", "neo"}, {"target_password", "pw1"}, {"new_auth", "user"}}));

    // sam's menu, Change Role: the current role is marked and does nothing; Root changes it.
    ASSERT_TRUE(closed("accountCreateDialog"));
    // The new account changes the number of cards, so sam's is found by username and not by
    // position, and the menu is looked up inside that card.
    QQuickItem *samsMenu = nullptr;
    for (QQuickItem *card : h.findAll(QStringLiteral("accountCard")))
        if (card->property("username") == QStringLiteral("sam"))
            samsMenu = findItem(card, QStringLiteral("accountCardMenu"));
    ASSERT_TRUE(samsMenu);
    h.click(samsMenu);
    ASSERT_TRUE(opened("accountMenu"));
    h.click(QStringLiteral("accountMenu_role"));
    ASSERT_TRUE(opened("accountRoleSheet"));
    // The menu has to be gone before the sheet is pressed, or it could still take the click.
    ASSERT_TRUE(closed("accountMenu"));
    h.click(QStringLiteral("accountRoleRow_admin"));
    // A click that should do nothing leaves no change to wait for, so a few frames give it time to
    // act before the requests are counted.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/auth/change_auth")).isEmpty());
    h.click(QStringLiteral("accountRoleRow_root"));
    ASSERT_TRUE(waitUntil([&] { return server->state().account(adminUid)->role == QLatin1String("root"); }, 15'000));
    // The server's role changes before its answer is back at the screen, so the message needs a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return snackbar() == QStringLiteral("sam: role changed to Root"); }, 15'000));

    // alice's menu, Punishments: her sheet loads her records.
    QQuickItem *alicesMenu = nullptr;
    // The cards are looked up afresh, because items found before the role change may have been
    // replaced by a reload.
    for (QQuickItem *card : h.findAll(QStringLiteral("accountCard")))
        if (card->property("username") == QStringLiteral("alice"))
            alicesMenu = findItem(card, QStringLiteral("accountCardMenu"));
    ASSERT_TRUE(alicesMenu);
    ASSERT_TRUE(closed("accountRoleSheet"));
    h.click(alicesMenu);
    ASSERT_TRUE(opened("accountMenu"));
    h.click(QStringLiteral("accountMenu_punish"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("punishmentsEmpty")) != nullptr; }, 15'000));
    EXPECT_EQ(h.find(QStringLiteral("userPunishmentsSheet"))->property("title"), QStringLiteral("Punishments · alice"));
    // The sheet asks by uid, so this shows that it opened for alice's account and not just with
    // her name in the title.
    EXPECT_EQ(sentBody(QStringLiteral("/punishment/list")), (Json{{"target_uid", uid}}));
}

TEST(AccountCreatedText, SecondsBecomeALocalDateAndAnythingElseStaysAsItCame)
{
    // The expected day is worked out in the machine's own time zone, like the function's result,
    // so the test holds in any zone.
    const QString day = QDateTime::fromSecsSinceEpoch(1'700'000'000).toString(QStringLiteral("yyyy-MM-dd"));
    const struct {
        QString createTime;
        QString shown;
    } cases[] = {
        {QStringLiteral("1700000000"), day},
        {QStringLiteral("2026-01-01 00:00:00"), QStringLiteral("2026-01-01 00:00:00")},
        {QStringLiteral("null"), QStringLiteral("null")},
        {QStringLiteral("1.7e9"), QStringLiteral("1.7e9")},
        {QStringLiteral("99999999999999999"), QStringLiteral("99999999999999999")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(accountCreatedText(c.createTime), c.shown) << c.createTime.toStdString();
    // Five seconds after the epoch is 1970-01-01 or 1969-12-31, depending on the time zone, so
    // only the length is checked: four, two and two digits with two dashes make 10.
    EXPECT_EQ(accountCreatedText(QStringLiteral("5")).size(), 10); // the year, month and day padded
}
