// SPDX-License-Identifier: GPL-3.0-or-later
// The user profile against the fake server: the controls by relationship and server switches,
// the fallback to the friend list, the friend request's outcomes, block and unblock, the
// "Joined" value, and the page offscreen in light and dark.
#include "SocialFixture.h"
#include "models/DateTimeFormat.h"
#include "screens/social/UserProfileState.h"
#include "services/settings/SettingsStore.h"

namespace pm::test {
namespace {

// Adds the account bob and a way to open a profile state whose block question is answered by the
// test. GoogleTest builds a new fixture object for each test, so every test starts with confirm
// true and asked at 0.
class UserProfileTest : public SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        bob = addUser(QStringLiteral("bob"));
    }
    /// The screen of a route id, loaded.
    std::unique_ptr<UserProfileState> opened(const QString &id)
    {
        auto state = std::make_unique<UserProfileState>();
        // The callback captures the fixture and reads confirm only when the question is put, so a
        // test can change the answer after the state was opened. The counter also rises on a
        // refusal.
        state->setConfirmBlock([this]() -> QCoro::Task<bool> {
            ++asked;
            co_return confirm;
        });
        // The id is set after the callback because it is what starts the load. For an id that is
        // refused nothing needs loading, and the wait ends as soon as loading() is false. EXPECT
        // is used since GoogleTest's ASSERT macros cannot stand in a function that returns a
        // value.
        state->setUserId(id);
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
        return state;
    }
    std::unique_ptr<UserProfileState> openedBob() { return opened(QString::number(bob)); }
    qint64 bob = 0;
    bool confirm = true;
    int asked = 0;
};

// One relationship and what the page has to show for it. An empty string means no row or no menu.
// A friend, for example, gives "sendMessage" with the switches on, no row with them off, and a
// menu that offers "block".
struct ControlsCase {
    const char *name;
    bool friends = false;
    bool byMe = false;
    bool byPeer = false;
    bool self = false;
    const char *row;    // with both switches on
    const char *rowOff; // with both switches off
    const char *menu;   // "" when there is no menu
};

TEST_F(UserProfileTest, TheControlsFollowTheRelationshipAndTheServersSwitches)
{
    const ControlsCase cases[] = {
        {"self", false, false, false, true, "", "", ""},
        {"friend", true, false, false, false, "sendMessage", "", "block"},
        {"not a friend", false, false, false, false, "addFriend", "", "block"},
        {"blocked by me", false, true, false, false, "addFriend", "", "unblock"},
        {"blocked by the peer", false, false, true, false, "blockedByPeer", "", "block"},
    };
    for (const ControlsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that no case inherits the relationship of the one before it.
        server().state().table(QStringLiteral("friendships")) = Json::object();
        server().state().table(QStringLiteral("blocks")) = Json::object();
        if (c.friends)
            fake::makeFriends(server(), uid(), bob);
        if (c.byMe)
            block(uid(), bob);
        // The order of the arguments carries the meaning: here bob blocks the own account, in the
        // case above it is the other way round.
        if (c.byPeer)
            block(bob, uid());
        features(true, true);
        // The state is opened after the tables and switches are set, so its load sees the finished
        // case.
        auto state = opened(QString::number(c.self ? uid() : bob));
        ASSERT_TRUE(state->hasProfile());
        EXPECT_EQ(state->isSelf(), c.self);
        EXPECT_EQ(state->actionRow(), QString::fromLatin1(c.row));
        // The QByteArray makes this a comparison of text, not of pointers.
        EXPECT_EQ(state->showMenu(), QByteArray(c.menu) != "");
        if (state->showMenu()) {
            EXPECT_EQ(state->menuAction(), QString::fromLatin1(c.menu));
        }
        // The switches change under a state that is already loaded. The row has to follow at once,
        // with neither a reload nor a wait in between.
        features(false, false);
        EXPECT_EQ(state->actionRow(), QString::fromLatin1(c.rowOff));
    }
    // Each case ends with the switches off, so they are turned on again after the last one.
    features(true, true);
}

TEST_F(UserProfileTest, WithoutTheRelationshipTheFriendListDecidesAndTheMenuOffersBlock)
{
    // The refusal is in place before the state opens, so its first load already has to take the
    // fallback.
    fake::refuseRelationship(server(), true);
    fake::makeFriends(server(), uid(), bob);
    auto state = openedBob();
    EXPECT_EQ(state->isFriend(), std::optional<bool>(true));
    // The friend list says nothing about blocks, so this stays unknown, which is different from
    // false. The menu then offers "block" all the same.
    EXPECT_EQ(state->blockedByMe(), std::nullopt);
    EXPECT_EQ(state->actionRow(), QStringLiteral("sendMessage"));
    EXPECT_EQ(state->menuAction(), QStringLiteral("block"));
    EXPECT_EQ(callsTo("/friend/list"), 1);

    // Neither answers: the profile shows without the action row.
    fake::refuseFriendList(server(), true);
    // The same state loads again after it had learned that bob is a friend. That earlier answer
    // must not survive: isFriend has to fall back to unknown, and with it the action row
    // disappears while the profile and the menu stay.
    state->load();
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
    EXPECT_TRUE(state->hasProfile());
    EXPECT_EQ(state->isFriend(), std::nullopt);
    EXPECT_EQ(state->actionRow(), QString());
    EXPECT_TRUE(state->showMenu());
    EXPECT_EQ(state->menuAction(), QStringLiteral("block"));
}

TEST_F(UserProfileTest, AFriendRequestSaysWhatTheServerAnswered)
{
    auto state = openedBob();
    ASSERT_EQ(state->actionRow(), QStringLiteral("addFriend"));
    // The request text is only spaces and has to arrive as an empty string. The default "-" in the
    // check below tells an empty req_word from one that was not sent at all.
    ASSERT_TRUE(awaitVoid(state->runSendFriendRequest(QStringLiteral("  "))));
    EXPECT_EQ(snackbar(), QStringLiteral("Friend request sent to bob"));
    EXPECT_EQ(lastBody("/friend/add_friend").value("req_word", std::string("-")), "");
    EXPECT_FALSE(state->sending());
    EXPECT_EQ(state->isFriend(), std::optional<bool>(false)) << "a request is only pending";

    // Bob blocks after the profile was loaded and the state is not reloaded, so the refusal has to
    // be learned from the answer to the request.
    block(bob, uid());
    ASSERT_TRUE(awaitVoid(state->runSendFriendRequest(QStringLiteral("hi"))));
    EXPECT_EQ(snackbar(), QStringLiteral("This user has blocked you, so you cannot send a friend request"));

    server().state().table(QStringLiteral("blocks")) = Json::object();
    block(uid(), bob);
    // This time the state is reloaded, so it knows of the own block before the request is made.
    // The message names the user's own block, not the peer's.
    state->load();
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }, 20'000));
    ASSERT_EQ(state->blockedByMe(), std::optional<bool>(true));
    ASSERT_TRUE(awaitVoid(state->runSendFriendRequest(QStringLiteral("hi"))));
    EXPECT_EQ(snackbar(), QStringLiteral("You blocked this user — unblock first"));

    // The server now holds a friendship and no block. Again nothing reloads the state, and an
    // answer that is neither kind of block ends in the general failure text.
    server().state().table(QStringLiteral("blocks")) = Json::object();
    fake::makeFriends(server(), uid(), bob);
    ASSERT_TRUE(awaitVoid(state->runSendFriendRequest(QStringLiteral("hi"))));
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to send friend request"));
}

TEST_F(UserProfileTest, BlockingAsksFirstAndThenTurnsAFriendIntoAStranger)
{
    fake::makeFriends(server(), uid(), bob);
    auto state = openedBob();
    ASSERT_EQ(state->actionRow(), QStringLiteral("sendMessage"));
    // First the question is declined: it was put once, and no block request may reach the server.
    confirm = false;
    ASSERT_TRUE(awaitVoid(state->runBlock()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(callsTo("/friend/block"), 0);

    confirm = true;
    // After a yes the test does not call load(), yet the row and the menu have to show the new
    // relationship. The fake server is checked as well, so a change in the state alone would not
    // pass.
    ASSERT_TRUE(awaitVoid(state->runBlock()));
    EXPECT_EQ(snackbar(), QStringLiteral("Block"));
    EXPECT_EQ(state->actionRow(), QStringLiteral("addFriend"));
    EXPECT_EQ(state->menuAction(), QStringLiteral("unblock"));
    EXPECT_TRUE(fake::hasBlocked(server(), uid(), bob));

    ASSERT_TRUE(awaitVoid(state->runUnblock()));
    EXPECT_EQ(snackbar(), QStringLiteral("Unblocked"));
    EXPECT_EQ(state->menuAction(), QStringLiteral("block"));
    EXPECT_FALSE(fake::hasBlocked(server(), uid(), bob));
}

TEST_F(UserProfileTest, AUserIdThatNamesNobodyIsRefusedWithoutARequest)
{
    // The count is taken before the first id and compared after the last, so a request for any of
    // the five would show.
    const int before = static_cast<int>(server().requests().size());
    // "12x" starts with digits but must not be read as 12, and zero and negative numbers parse but
    // name nobody.
    for (const char *id : {"abc", "12x", "", "-3", "0"}) {
        SCOPED_TRACE(id);
        // Clearing the recent log ties the check below to this id alone.
        Logger::instance().clearRecent();
        auto state = opened(QString::fromLatin1(id));
        EXPECT_FALSE(state->hasProfile());
        EXPECT_TRUE(state->invalidUser());
        EXPECT_FALSE(logged(QStringLiteral("UserProfileScreen: _loadProfile failed")));
    }
    EXPECT_EQ(static_cast<int>(server().requests().size()), before) << "no request for an id that names nobody";
    // An unknown user is not found, without a log line; a valid id after an invalid one loads.
    Logger::instance().clearRecent();
    // A well-formed id that has no account is a different outcome: there is no profile, but
    // invalidUser() stays false.
    auto unknown = opened(QStringLiteral("99999"));
    EXPECT_FALSE(unknown->hasProfile());
    EXPECT_FALSE(unknown->invalidUser());
    EXPECT_FALSE(logged(QStringLiteral("UserProfileScreen: _loadProfile failed")));
    auto later = opened(QStringLiteral("abc"));
    // The same state goes from a refused id to a good one, so the invalid mark has to be taken
    // back when the profile loads.
    later->setUserId(QString::number(bob));
    EXPECT_TRUE(waitUntil([&] { return later->hasProfile(); }, 20'000));
    EXPECT_FALSE(later->invalidUser());
}

// Zero, negative and far too large numbers give a dash. A fraction is cut off, so 59.9 shows as
// second 59. Text that is no number passes through as it stands, and empty input stays empty. No
// server or fixture is needed.
TEST(UserProfileJoined, TheJoinedValueTable)
{
    const struct {
        const char *createTime;
        QString shown;
    } cases[] = {
        {"0", QStringLiteral("—")},
        {"-5", QStringLiteral("—")},
        {"59.9", formatEpochSeconds(59.0, QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"1700000000", formatEpochSeconds(1'700'000'000.0, QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"1e300", QStringLiteral("—")},
        {"2024-01-01", QStringLiteral("2024-01-01")},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(user_profile::joinedText(QString::fromLatin1(c.createTime)), c.shown) << c.createTime;
    // The format yyyy-MM-dd HH:mm:ss has 10 characters for the date, 1 space and 8 for the time,
    // which makes 19.
    EXPECT_EQ(user_profile::joinedText(QStringLiteral("59")).size(), 19);
}

// --- The page ----------------------------------------------------------------------------------

class UserProfilePageTest : public UserProfileTest {
protected:
    // Loads the page inside a SnackbarHost. The id goes into the QML text as a quoted string.
    bool load(QmlHarness &h, qint64 who)
    {
        return h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.social\n"
                          "Item { width: 480; height: 800\n"
                          "SnackbarHost { anchors.fill: parent\n"
                          "UserProfileScreen { anchors.fill: parent; args: ({ userId: \""
                          + QByteArray::number(who) + "\" }) } } }");
    }
};

TEST_F(UserProfilePageTest, NamesSignsAndIntroductionsShowMarkupAsTextAndLoadNothing)
{
    // The picture's address points at the fake server itself, so a fetch would appear in the
    // request log that the last check reads.
    const std::string picture = "http://127.0.0.1:" + std::to_string(server().httpPort()) + "/tracker.png";
    server().state().table(QStringLiteral("profile_fields"))[std::to_string(bob)] = Json{
        {"personal_sign", "<b>bold</b>"},
        {"introduction", "**Hi** <img src=\"" + picture + "\">"},
        {"create_time", "1700000000"},
        {"email", "bob@example.org"}};
    // The introduction is markdown as in chat while rendering is on, else plain text.
    for (const bool markdown : {true, false}) {
        // The setting is written and awaited before the page is built, and each pass gets a new
        // harness, so no page has to change its rendering while it is open.
        ASSERT_TRUE(
            awaitVoid(SettingsStore::instance().set(settings::enableMarkdownRendering.key.toString(), markdown), 5000));
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(load(h, bob)) << h.errors().toStdString();
        QQuickItem *intro = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (intro = h.findVisible(QStringLiteral("profileIntroduction"))) != nullptr; },
                              20'000));
        for (const char *name : {"profileName", "profileHandle", "profileSign"})
            EXPECT_EQ(h.findVisible(QString::fromLatin1(name))->property("textFormat").toInt(), int(Qt::PlainText))
                << name;
        if (markdown) {
            auto *body = intro->property("bodyState").value<QObject *>();
            ASSERT_NE(body, nullptr);
            // QList::value gives an empty value when there is no first block, so a missing block
            // fails the checks below without an access out of range.
            const QString html =
                body->property("blocks").toList().value(0).toMap().value(QStringLiteral("html")).toString();
            EXPECT_TRUE(html.contains(QStringLiteral("<b>Hi</b>"))) << html.toStdString();
            // The markdown is rendered, but the HTML inside it has to come out escaped: the tag is
            // visible text and not an image.
            EXPECT_TRUE(html.contains(QStringLiteral("&lt;img"))) << html.toStdString();
        } else {
            EXPECT_EQ(intro->property("textFormat").toInt(), int(Qt::PlainText));
            EXPECT_TRUE(intro->property("text").toString().startsWith(QStringLiteral("**Hi** <img")));
        }
        // The sign is shown in quotation marks with its tags as they were typed.
        EXPECT_EQ(h.findVisible(QStringLiteral("profileSign"))->property("text").toString(),
                  QStringLiteral("\"<b>bold</b>\""));
        EXPECT_NE(h.findVisible(QStringLiteral("profileAddFriend")), nullptr);
        EXPECT_EQ(h.findVisible(QStringLiteral("profileSendMessage")), nullptr);
        EXPECT_NE(h.findVisible(QStringLiteral("profileEmailRow")), nullptr);
        // Letting the page settle gives a picture request the chance to happen before the log is
        // checked.
        ASSERT_TRUE(h.waitSettled());
    }
    // The check stands after both passes, so it covers the markdown and the plain text rendering.
    EXPECT_TRUE(server().requestsTo(QStringLiteral("/tracker.png")).isEmpty());
}

} // namespace
} // namespace pm::test
