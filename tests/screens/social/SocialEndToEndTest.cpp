// SPDX-License-Identifier: GPL-3.0-or-later
// Two clients, end to end: this process is alice; a second process of this binary is bob, who
// finds her by name and sends a request. Alice sees it over her socket, accepts it on the page,
// and both see the other online; bob's "Send Message" opens the direct room.
#include "SocialFixture.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "screens/social/UserProfileState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/router/AppRouter.h"

#include <QCoreApplication>
#include <QProcess>

namespace pm::test {
namespace {

const char *kPeerPort = "PM_SOCIAL_PEER_PORT";
const char *kPeerUid = "PM_SOCIAL_PEER_UID";

bool hasContact(qint64 peer)
{
    const auto &c = ChatDataService::instance().contacts();
    return std::any_of(c.begin(), c.end(),
                       [peer](const ContactEntry &e) { return e.roomKey == QStringLiteral("U%1").arg(peer); });
}

class SocialEndToEnd : public SocialTest {};

TEST_F(SocialEndToEnd, ARequestBetweenTwoClientsEndsInFriendsWhoSeeEachOtherOnline)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    fake::followSocketPresence(server());
    fake::setPresence(server(), uid(), QStringLiteral("online")); // alice's socket is up already
    bool requestArrived = false;
    QObject::connect(&socket(), &ChatWsService::packetReceived, &server(), [&](const ChatWsPacket &p) {
        if (p.type == QLatin1String("NOTIFICATION.NEW") && json::dumpString(p.data).contains(u"friend.request"))
            requestArrived = true;
    });

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerPort), QString::number(server().httpPort()));
    env.insert(QString::fromLatin1(kPeerUid), QString::number(bob));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=SocialPeer.*")});
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::Running; }, 20'000));

    // The request comes over the socket; the page shows it and accepts it.
    ASSERT_TRUE(waitUntil([&] { return requestArrived; }, 60'000)) << peer.readAll().toStdString();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar.screens.social\n"
                           "Item { width: 420; height: 700\n FriendRequests { anchors.fill: parent } }"))
        << h.errors().toStdString();
    QQuickItem *name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = h.findVisible(QStringLiteral("requestName"))) != nullptr; }, 20'000));
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("bob"));
    ASSERT_TRUE(h.waitSettled());
    h.click(h.findVisible(QStringLiteral("acceptButton")));

    ASSERT_TRUE(waitUntil([&] { return hasContact(bob) && PresenceService::instance().isOnline(bob); }, 60'000));
    // The fake server lives in this process: wait on the event loop, never block it.
    const bool ended = waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 60'000);
    if (!ended) {
        peer.kill();
        peer.waitForFinished(5'000);
    }
    ASSERT_TRUE(ended) << peer.readAll().toStdString();
    const QString out = QString::fromUtf8(peer.readAll());
    EXPECT_EQ(peer.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// --- bob, in the second process --------------------------------------------------------------

class TestNetwork final : public platform::ConnectivityChannel {
public:
    TestNetwork() : ConnectivityChannel(platform::names::kConnectivity) {}
    [[nodiscard]] std::optional<QList<platform::ConnectionKind>> current() const override
    {
        return QList<platform::ConnectionKind>{platform::ConnectionKind::Ethernet};
    }
};

class SocialPeer : public SessionTest {};

TEST_F(SocialPeer, DISABLED_BobFindsAliceSendsARequestAndMessagesHerOnceFriends)
{
    setvbuf(stdout, nullptr, _IONBF, 0); // the first process reads this as it comes
    const QString port = qEnvironmentVariable(kPeerPort);
    const qint64 me = qEnvironmentVariable(kPeerUid).toLongLong();
    ASSERT_FALSE(port.isEmpty());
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
    prefs().setValue(serverkeys::kServersV2, QStringList{json::dumpString(entry.toJson())});
    prefs().setValue(serverkeys::kSelectedIndex, qint64(0));
    PmApiClient::instance().clearCachedServerState();
    AuthState &auth = AuthState::instance();
    ASSERT_TRUE(awaitVoid(auth.init(), 20'000));
    const LoginResult login = *awaitTask(api::login(me, QStringLiteral("pw-bob"), false), 20'000);
    ASSERT_FALSE(login.error);
    UserProfile self;
    self.uid = QString::number(me);
    self.username = QStringLiteral("bob");
    ASSERT_EQ(*awaitTask(auth.commitSignIn(selectedBaseUrl(), login, self, me, QStringLiteral("pw-bob")), 20'000),
              std::nullopt);
    const SessionContext session = *auth.sessionContext();
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    auto &store = LocalMessageStore::instance();
    store.setScope(session.baseUrl, me);
    ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, me)).value_or(nullptr));
    ChatDataService::instance().attach(session);
    PresenceService::instance().attach(session);
    PresenceService::instance().start();
    ChatWsService::instance().attach(session);
    ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }, 20'000));

    // Finds alice by her name and sends the request from her profile.
    const std::optional<UserProfile> alice =
        awaitTask(api::getUserByUsername(session.baseUrl, QStringLiteral("alice")), 20'000).value_or(std::nullopt);
    ASSERT_TRUE(alice);
    const qint64 aliceUid = alice->uid.toLongLong();
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });
    UserProfileState profile;
    profile.setRouter(&router);
    profile.setUserId(alice->uid);
    ASSERT_TRUE(waitUntil([&] { return !profile.loading(); }, 20'000));
    ASSERT_EQ(profile.actionRow(), QStringLiteral("addFriend"));
    ASSERT_TRUE(awaitVoid(profile.runSendFriendRequest(QStringLiteral("hello alice")), 20'000));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Friend request sent to alice"));

    // Once she accepts: she is a contact, online, and "Send Message" opens the direct room.
    const bool met = waitUntil([&] { return hasContact(aliceUid) && PresenceService::instance().isOnline(aliceUid); },
                               30'000);
    ASSERT_TRUE(met) << "contact " << hasContact(aliceUid) << " entry "
                     << PresenceService::instance().hasEntry(aliceUid) << " contacts "
                     << ChatDataService::instance().contacts().size();
    profile.load();
    ASSERT_TRUE(waitUntil([&] { return !profile.loading(); }, 20'000));
    ASSERT_EQ(profile.actionRow(), QStringLiteral("sendMessage"));
    profile.sendMessage();
    EXPECT_EQ(router.location(), QStringLiteral("/chat/U%1").arg(aliceUid));
    ChatWsService::instance().disconnect();
}

} // namespace
} // namespace pm::test
