// SPDX-License-Identifier: GPL-3.0-or-later
// Bob, the second client of SocialEndToEndTest: started by that test with the fake server's port and
// his uid, he finds alice, sends her a request and messages her once they are friends.
#include "SocialFixture.h"
#include "core/Json.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "screens/social/UserProfileState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/router/AppRouter.h"

namespace pm::test {
namespace {

// Signs in as a second user in a process of its own and takes a friendship from search to chat.
// The variables named here carry the port and uid, so the test cannot run without a parent that
// sets them. Setup goes in a fixed order: certificate and network, server entry, sign-in, message
// store, services, and last the socket. From then on the test acts through UserProfileState and
// waits for the other process to accept. The parent reads both the output and the exit code.
const char *kPeerPort = "PM_SOCIAL_PEER_PORT";
const char *kPeerUid = "PM_SOCIAL_PEER_UID";

// Contacts are keyed by room, so a user with uid 12 is looked for as "U12".
bool hasContact(qint64 peer)
{
    const auto &c = ChatDataService::instance().contacts();
    return std::any_of(c.begin(), c.end(),
                       [peer](const ContactEntry &e) { return e.roomKey == QStringLiteral("U%1").arg(peer); });
}

// Reports a wired connection at all times, so the client's view of the network does not depend on
// the machine.
class TestNetwork final : public platform::ConnectivityChannel {
public:
    TestNetwork() : ConnectivityChannel(platform::names::kConnectivity) {}
    [[nodiscard]] std::optional<QList<platform::ConnectionKind>> current() const override
    {
        return QList<platform::ConnectionKind>{platform::ConnectionKind::Ethernet};
    }
};

// Not a SocialTest: the server to talk to lives in the parent process, and this one performs its
// own sign-in.
class SocialPeer : public SessionTest {};

TEST_F(SocialPeer, BobFindsAliceSendsARequestAndMessagesHerOnceFriends)
{
    setvbuf(stdout, nullptr, _IONBF, 0); // the first process reads this as it comes
    const QString port = qEnvironmentVariable(kPeerPort);
    const qint64 me = qEnvironmentVariable(kPeerUid).toLongLong();
    ASSERT_FALSE(port.isEmpty());
    // The authority behind the fake server's certificate joins the default configuration, which
    // has to happen before the first connection is made.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(fake::TestPki::shared().caCertificate);
    QSslConfiguration::setDefaultConfiguration(tls);
    platform::PlatformRegistry::instance()
        .registrarForPlugin(QStringLiteral("ConnectivityPlugin"))
        .registerChannel(std::make_unique<TestNetwork>());
    ServerEntry entry;
    entry.displayName = QStringLiteral("fake");
    entry.address = QStringLiteral("127.0.0.1");
    entry.apiPort = port;
    // The setting is a list of servers, each as JSON text. It holds one, so index 0 selects it.
    prefs().setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
    prefs().setValue(serverkeys::kSelectedIndex, qint64(0));
    // Drops whatever the client cached about a server before the entry above was written.
    PmApiClient::instance().clearCachedServerState();
    AuthState &auth = AuthState::instance();
    ASSERT_TRUE(awaitVoid(auth.init(), 20'000));
    const LoginResult login = *awaitTask(api::login(me, QStringLiteral("pw-bob"), false), 20'000);
    ASSERT_FALSE(login.error);
    UserProfile self;
    self.uid = QString::number(me);
    self.username = QStringLiteral("bob");
    // The task yields an optional error; no value means the sign-in was stored. Only then is there
    // a session context to read.
    ASSERT_EQ(*awaitTask(auth.commitSignIn(selectedBaseUrl(), login, self, me, QStringLiteral("pw-bob")), 20'000),
              std::nullopt);
    const SessionContext session = *auth.sessionContext();
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    auto &store = LocalMessageStore::instance();
    // The scope comes first because the database is opened with the server key taken from it.
    store.setScope(session.baseUrl, me);
    // A timeout becomes a null handle, so it fails the assertion like a database that did not
    // open.
    ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, me)).value_or(nullptr));
    ChatDataService::instance().attach(session);
    PresenceService::instance().attach(session);
    PresenceService::instance().start();
    // The socket is attached last, so contacts and presence are already bound to the session when
    // its first packets come in.
    ChatWsService::instance().attach(session);
    ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }, 20'000));

    // Finds alice by her name and sends the request from her profile.
    const std::optional<UserProfile> alice =
        awaitTask(api::getUserByUsername(session.baseUrl, QStringLiteral("alice")), 20'000).value_or(std::nullopt);
    // Empty both when the lookup timed out and when no such user was found, since value_or folds
    // the two cases together.
    ASSERT_TRUE(alice);
    const qint64 aliceUid = alice->uid.toLongLong();
    // The router asks this function for the session state, which always says signed in, so the
    // move to the chat is not held up by a login.
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    UserProfileState profile;
    // The router is set before the profile is loaded, because sendMessage() later navigates
    // through it.
    profile.setRouter(&router);
    profile.setUserId(alice->uid);
    ASSERT_TRUE(waitUntil([&] { return !profile.loading(); }, 20'000));
    ASSERT_EQ(profile.actionRow(), QStringLiteral("addFriend"));
    ASSERT_TRUE(awaitVoid(profile.runSendFriendRequest(QStringLiteral("hello alice")), 20'000));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Friend request sent to alice"));

    // Once she accepts: she is a contact, online, and "Send Message" opens the direct room.
    const bool met = waitUntil([&] { return hasContact(aliceUid) && PresenceService::instance().isOnline(aliceUid); },
                               30'000);
    // The message tells which half was missing, and an entry without "online" differs from no
    // entry at all.
    ASSERT_TRUE(met) << "contact " << hasContact(aliceUid) << " entry "
                     << PresenceService::instance().hasEntry(aliceUid) << " contacts "
                     << ChatDataService::instance().contacts().size();
    // The profile was loaded while alice was still a stranger. Loading it again turns the action
    // from "addFriend" into "sendMessage".
    profile.load();
    ASSERT_TRUE(waitUntil([&] { return !profile.loading(); }, 20'000));
    ASSERT_EQ(profile.actionRow(), QStringLiteral("sendMessage"));
    profile.sendMessage();
    EXPECT_EQ(router.location(), QStringLiteral("/chat/U%1").arg(aliceUid));
    ChatWsService::instance().disconnect();
}

} // namespace
} // namespace pm::test
