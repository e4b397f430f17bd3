// SPDX-License-Identifier: GPL-3.0-or-later
// The social and account side as a user meets it: registering, friends, groups, profiles, the
// session's devices, the look of the app and signing out and in again.
#include "FakeRealtime.h"
#include "JourneyWorld.h"
#include "endpoints/FriendEndpoints.h"

#include <optional>

namespace pm::test::journey {
namespace {

using Steps = std::vector<Step>;

// Decodes at run time, so it also takes text that is not a plain literal at the call; the bytes
// must be UTF-8, which the emoji and the Chinese menu label below depend on.
QString str(const char *s) { return QString::fromUtf8(s); }

/// The caption the fake server's image captcha asks for now (each fetch hands out a new one).
QString currentCaptchaCode(fake::FakeServer &server)
{
    // Until the table is an object the counter reads as 0, because value() may only be called on
    // an object. With "issued" at 3 the answer is "code3". The answer holds only until the next
    // fetch, so call this when the field is about to be filled, not while the list of steps is
    // built.
    const fake::Json &c = server.state().table(QStringLiteral("captcha"));
    return QStringLiteral("code%1").arg(c.is_object() ? c.value("issued", 0) : 0);
}

/// The group of that name on the server, 0 when there is none.
qint64 groupNamed(fake::FakeServer &server, const QString &name)
{
    // The table is keyed by the group's id as decimal text, so the key itself is the result: key
    // "12" gives 12. When two groups share a name, the first one in iteration order wins.
    const fake::Json &all = server.state().table(QStringLiteral("groups"));
    if (!all.is_object())
        return 0;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->value("name", std::string()) == name.toStdString())
            return QString::fromStdString(it.key()).toLongLong();
    return 0;
}

/// Whether the server heard the user read the room up to at least that message.
bool serverHeardRead(fake::FakeServer &server, const QString &room)
{
    // Scans every packet the server has received so far, not just new ones, so an earlier read of
    // the same room also counts. Any last_mid above 0 is enough; the default of 0 rules out
    // packets that lack the field.
    for (const fake::Json &p : server.realtime().received())
        if (p.value("type", std::string()) == "message.read" && p.value("room_id", std::string()) == room.toStdString()
            && p.value("last_mid", qint64(0)) > 0)
            return true;
    return false;
}

/// Friends with a direct room each, as an accepted request leaves them.
void befriend(fake::FakeServer &server, qint64 a, qint64 b)
{
    // The request has to be filed before it can be accepted: a is the one who asks, b the one who
    // accepts, and both calls take them in that order.
    fake::fileFriendRequest(server, a, b, QString(), 0);
    fake::acceptFriendRequest(server, a, b);
}

// Builds a message as a user's own client would send it over the realtime socket. textPacket(7,
// "Hi", "c-1") gives type "message.plain", client_mid "c-1" and a content with plain "Hi" and
// send_to "U7": the room is named after the recipient, not the sender.
fake::Json textPacket(qint64 toUid, const char *body, const char *clientMid)
{
    fake::Json content = fake::Json::object();
    content["plain"] = body;
    content["send_to"] = "U" + std::to_string(toUid);
    content["quote"] = -1;
    fake::Json packet = fake::Json::object();
    packet["type"] = "message.plain";
    packet["content"] = std::move(content);
    packet["client_mid"] = clientMid;
    return packet;
}

// The server's settings are changed while the steps are being built, which happens before the app
// starts, so the client meets them from its first contact. The captcha step is wrapped in later()
// and placed after the wait for captchaImage: its code depends on how many captchas were issued by
// then, and reading it here would give the count from before the app ran.
Steps registerThenSignIn(World &world)
{
    // A server that asks for a captcha and mails an activation code, as most do.
    world.server.info()["captcha"] = true;
    world.server.info()["email_activate"] = true;
    // The steps run after this function has returned, so the lambdas copy this pointer instead of
    // referring to a local. The server itself belongs to the fixture's world, which outlives the
    // run.
    fake::FakeServer *server = &world.server;
    return throughFirstStart()
        + Steps{click(str("registerButton")),
                waitShown(str("registerScreen")),
                type(str("registerUsername"), str("carol")),
                type(str("registerPassword"), str("pw-carol-1")),
                type(str("registerConfirm"), str("pw-carol-1")),
                waitShown(str("captchaImage")),
                later(str("type(captchaField, <the captcha's code>)"),
                      [server] { return type(str("captchaField"), currentCaptchaCode(*server)); }),
                click(str("registerNext")),
                waitShown(str("registerStep2")),
                waitText(str("registerDetailUsername"), str("carol")),
                type(str("registerEmail"), str("carol@example.org")),
                click(str("registerSubmit")),
                waitShown(str("registerStep3")),
                type(str("activationCode"), str("012345")),
                click(str("activateSubmit")),
                waitShown(str("registerSuccess")),
                outside(str("the server holds carol's account"),
                        [server](AppUnderTest &) {
                            return server->state().accountByName(str("carol")) ? QString()
                                                                               : str("no account named carol");
                        }),
                click(str("registerBackToLoginButton")),
                waitShown(str("loginScreen"))}
    + signIn(str("carol"), str("pw-carol-1")) + Steps{waitShown(str("railItem_chat"))};
}

// Alice acts through the window while bob acts directly on the server or through his own realtime
// client. Both expectNoText steps look only once, so each follows a wait that settles the matter:
// messagePending must be gone before failures are looked for, and the server must have heard the
// read before the badge is checked.
Steps addFriendAndChat(World &world)
{
    fake::FakeServer *server = &world.server;
    const qint64 alice = world.alice;
    const qint64 bob = world.bob;
    // A direct chat's tile carries the other user's id: for bob with id 2 it is "chatListTile_U2".
    const QString bobRoom = QStringLiteral("chatListTile_U%1").arg(bob);
    return throughFirstStart() + signIn(str("alice"), str("pw-alice-1"))
        + Steps{click(str("chatFab")),
                click(str("newChatAddFriend")),
                type(str("textInputField"), str("bob")),
                click(str("textInputConfirm")),
                waitText(str("profileName"), str("bob")),
                click(str("profileAddFriend")),
                click(str("textInputConfirm")),
                outside(str("bob accepts"),
                        [server, alice, bob](AppUnderTest &) {
                            // False means there is no request to accept; the text then becomes the
                            // step's reason.
                            return fake::acceptFriendRequest(*server, alice, bob) ? QString()
                                                                                  : str("no request from alice yet");
                        }),
                click(str("profileClose")),
                click(bobRoom),
                waitShown(str("messageComposer")),
                type(str("composerTextArea"), str("Hello Bob")),
                click(str("sendButton")),
                type(str("composerTextArea"), str("\U0001F44B")),
                click(str("sendButton")),
                waitText(str("messageMarkdown"), str("Hello Bob")),
                waitText(str("messageMarkdown"), str("\U0001F44B")),
                waitGone(str("messagePending")),
                expectNoText(str("messageFailure"), str(" ")),
                outside(str("bob replies"),
                        [&world, alice, bob](AppUnderTest &) {
                            // The first call signs bob in and world.clients keeps the connection;
                            // a failed sign-in gives null and keeps no client, so a later call
                            // tries afresh.
                            RealtimeTestClient *client = world.clientOf(bob, str("pw-bob-1"));
                            if (!client)
                                return str("bob cannot sign in");
                            // The empty answer that follows ends the step, so the message goes out
                            // once.
                            client->send(textPacket(alice, "Hi Alice!", "c-bob-1"));
                            return QString();
                        }),
                waitText(str("messageMarkdown"), str("Hi Alice!")),
                outside(str("the server heard alice read it"),
                        [server, bob](AppUnderTest &) {
                            // The room is named from alice's side, hence bob's id here, although
                            // bob's packet was addressed to alice's.
                            return serverHeardRead(*server, QStringLiteral("U%1").arg(bob)) ? QString()
                                                                                            : str("no read yet");
                        }),
                expectNoText(str("chatListBadgeText"), str("1"))};
}

// restartApp() keeps the home, so the steps after it wait for mainShell directly, with no second
// sign-in. The group's title is awaited before any step that needs its id.
Steps createGroup(World &world)
{
    fake::FakeServer *server = &world.server;
    // Makes a step out of the group's id, which exists only once the server has created the group.
    // `what` is just the text a failure shows; the item looked up is the one named in `make`.
    const auto onGroup = [server](const QString &what, std::function<Step(const QString &gid)> make) {
        // `make` is copied into the inner lambda because onGroup is gone when the step runs. With
        // id 12 the tile step becomes click("chatListTile_G12"). Without such a group the id is 0,
        // and since later() keeps the step it made, it would go on looking for "G0".
        return later(what, [server, make] { return make(QString::number(groupNamed(*server, str("Hiking club")))); });
    };
    return throughFirstStart() + signIn(str("alice"), str("pw-alice-1"))
        + Steps{click(str("chatFab")), click(str("newChatCreateGroup")), waitShown(str("groupCreatePage")),
                type(str("groupCreateName"), str("Hiking club")), click(str("groupCreateSubmit")),
                waitGone(str("groupCreatePage")),
                // At once, without a reload by hand.
                waitText(str("chatListTitle"), str("Hiking club")), restartApp(), waitShown(str("mainShell")),
                waitText(str("chatListTitle"), str("Hiking club")),
                onGroup(str("click(chatListTile_G<gid>)"),
                        [](const QString &gid) { return click(QStringLiteral("chatListTile_G") + gid); }),
                waitShown(str("messageComposer")), click(str("chatDetailAvatar")),
                waitText(str("groupProfileName"), str("Hiking club")),
                waitText(str("groupProfileOwner"), str("@alice")),
                onGroup(str("waitText(groupProfileCopyId, <gid>)"),
                        [](const QString &gid) { return waitText(str("groupProfileGid"), gid); }),
                click(str("groupProfileClose")), click(str("chatDetailInfo")), click(str("groupManagementRow")),
                waitShown(str("groupSettingsSection")), waitShown(str("groupInviteButton"))};
}

// The same profile is opened twice, from the chat and from search. Waiting for userProfileScreen
// to go in between matters: otherwise the second wait for "bob" could be met by the first profile
// still on screen.
Steps profilesAndDevices(World &world)
{
    // Done before the app starts, so bob's chat is there to click without a request going through
    // the window.
    befriend(world.server, world.alice, world.bob);
    const QString bobRoom = QStringLiteral("chatListTile_U%1").arg(world.bob);
    return throughFirstStart() + signIn(str("alice"), str("pw-alice-1"))
        + Steps{// From a chat.
                click(bobRoom), waitShown(str("messageComposer")), click(str("chatDetailInfo")),
                click(str("chatInfoProfile")), waitText(str("profileName"), str("bob")),
                waitShown(str("profileSendMessage")), click(str("profileClose")), waitGone(str("userProfileScreen")),
                // From search.
                click(str("chatHomeSearch")), type(str("universalSearchField"), str("bob")), click(str("userHit_0")),
                waitText(str("profileName"), str("bob")), click(str("profileClose")),
                waitGone(str("userProfileScreen")), click(str("universalSearchBack")),
                // This device among the session's devices.
                click(str("railItem_account")), click(str("accountSessionDevices")),
                waitShown(str("sessionDevicesScreen")), waitShown(str("deviceRow_0")), waitShown(str("currentBadge"))};
}

// Items are mostly found by object name, which the language switch leaves alone, but the logout
// button is matched by its text "Logout", so the language has to be back to English by then. The
// settings are left and opened again to see that the choices hold.
Steps lookAndSignOut(World &world)
{
    befriend(world.server, world.alice, world.bob);
    const QString bobRoom = QStringLiteral("chatListTile_U%1").arg(world.bob);
    // The second sign-in passes false for firstContact: the server's key was kept the first time,
    // and a step clicking "Save Key" would wait for a prompt that does not come.
    return throughFirstStart() + signIn(str("alice"), str("pw-alice-1"))
        + Steps{click(bobRoom), type(str("composerTextArea"), str("Before signing out")), click(str("sendButton")),
                waitText(str("messageMarkdown"), str("Before signing out")), waitGone(str("messagePending")),
                // The look: theme, colour and language.
                click(str("railItem_account")), click(str("accountAppSettings")), waitShown(str("appSettingsScreen")),
                click(str("settingTheme_2")), waitChecked(str("settingTheme_2")),
                click(str("settingDropdown_themeColor")), clickLabel(str("Green")),
                waitText(str("settingDropdown_themeColor"), str("Green")), click(str("settingDropdown_language")),
                clickLabel(str("简体中文")), waitText(str("settingsCategoryTitle"), str("界面")),
                click(str("settingDropdown_language")), clickLabel(str("English")),
                waitText(str("settingsCategoryTitle"), str("Appearance")), click(str("settingsBack")),
                click(str("railItem_chat")), click(str("railItem_account")), click(str("accountAppSettings")),
                waitChecked(str("settingTheme_2")), waitText(str("settingDropdown_themeColor"), str("Green")),
                waitText(str("settingDropdown_language"), str("English")), click(str("settingsBack")),
                // Out and in again: the history is still there.
                click(str("accountLogout")), clickText(str("alertButton_1"), str("Logout")),
                waitShown(str("loginScreen"))}
    + signIn(str("alice"), str("pw-alice-1"), false)
        + Steps{click(bobRoom), waitText(str("messageMarkdown"), str("Before signing out"))};
}

// The names become part of the test names, so they must be unique within the table and made of
// letters, digits and underscores only. Each function runs inside its own test, on that test's
// fresh world.
const JourneyCase kSocialJourneys[] = {
    {"RegisterThenSignIn", registerThenSignIn}, {"AddFriendAndChat", addFriendAndChat}, {"CreateGroup", createGroup},
    {"ProfilesAndDevices", profilesAndDevices}, {"LookAndSignOut", lookAndSignOut},
};

// The prefix must differ from those of the other tables that instantiate JourneyTest. A full test
// name reads Social/JourneyTest.Holds/CreateGroup, which is also what a test filter matches.
INSTANTIATE_TEST_SUITE_P(Social, JourneyTest, ::testing::ValuesIn(kSocialJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
