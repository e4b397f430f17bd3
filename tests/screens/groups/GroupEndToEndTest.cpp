// SPDX-License-Identifier: GPL-3.0-or-later
// Two clients, end to end: this process is alice; a second process of this binary is bob.
// Alice creates a group with review on; bob finds it by name and applies; alice approves in the
// invites inbox and bob's chat list gets the room. Alice makes bob an admin and his management
// page shows the managers' part; alice dissolves the group and bob's room leaves his list.
#include "GroupsFixture.h"
#include "platform/SystemInfoChannels.h"
#include "screens/groups/GroupCreateState.h"
#include "screens/groups/GroupProfileState.h"
#include "screens/groups/GroupSearchState.h"
#include "screens/notifications/InvitesInboxState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/notifications/NotificationService.h"

#include <QCoreApplication>
#include <QProcess>

namespace pm::test {
namespace {

const char *kPeerPort = "PM_GROUP_PEER_PORT";
const char *kPeerUid = "PM_GROUP_PEER_UID";

bool hasRoomNow(const QString &key)
{
    const auto &rooms = ChatDataService::instance().rooms();
    return std::any_of(rooms.begin(), rooms.end(), [&](const ChatRoomSummary &r) { return r.key == key; });
}

class GroupEndToEnd : public GroupsTest {};

TEST_F(GroupEndToEnd, AReviewedGroupFromApplicationToDissolution)
{
    const qint64 bob = addUser(QStringLiteral("bob"));
    const qint64 carol = addUser(QStringLiteral("carol"));
    fake::serveGroupRoomsInChatLists(server());
    NotificationService::instance().attach(session());

    GroupCreateState create;
    create.setName(QStringLiteral("Review club"));
    // Non-members may ask to join; review stays on as the form starts.
    create.setAllowDirectJoin(true);
    ASSERT_TRUE(create.requireReview());
    bool created = false;
    QObject::connect(&create, &GroupCreateState::finished, [&](bool ok) { created = ok; });
    ASSERT_TRUE(awaitVoid(create.runCreate(), 20'000));
    ASSERT_TRUE(created) << snackbar().toStdString();
    qint64 gid = 0;
    const Json &groups = server().state().table(QStringLiteral("groups"));
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (it->value("name", std::string()) == "Review club")
            gid = QString::fromStdString(it.key()).toLongLong();
    }
    ASSERT_EQ(fake::groupRole(server(), gid, uid()), QStringLiteral("owner"));
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    EXPECT_TRUE(hasRoomNow(QStringLiteral("G%1").arg(gid)));

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPeerPort), QString::number(server().httpPort()));
    env.insert(QString::fromLatin1(kPeerUid), QString::number(bob));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=GroupPeer.*")});
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::Running; }, 20'000));
    auto peerOutput = [&] { return peer.readAll().toStdString(); };

    // Bob's application reaches the invites inbox; alice approves it there.
    InvitesInboxState invites;
    ASSERT_TRUE(waitUntil([&] { return invites.rows()->rowCount() > 0; }, 60'000)) << peerOutput();
    invites.answer(0, true);
    ASSERT_TRUE(waitUntil([&] { return fake::groupRole(server(), gid, bob) == QLatin1String("member"); }, 20'000))
        << peerOutput();

    // Carol waits too, so the managers' part has a request to show; then bob becomes an admin.
    fake::joinGroupAs(server(), gid, carol);
    auto manage = this->manage(gid);
    ASSERT_TRUE(awaitVoid(manage->runToggleAdmin(bob, false), 20'000));
    ASSERT_EQ(fake::groupRole(server(), gid, bob), QStringLiteral("admin"));

    // Bob's page loads the join requests only as a manager: then alice dissolves the group.
    const auto bobLoadedRequests = [&] {
        for (const fake::LoggedRequest &r : server().requestsTo(QStringLiteral("/group/join_requests")))
            if (r.inner && r.inner->value("uid", qint64(0)) == bob)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(bobLoadedRequests, 60'000)) << peerOutput();
    ASSERT_TRUE(awaitVoid(manage->runDissolveGroup(), 20'000));
    EXPECT_FALSE(hasRoomNow(QStringLiteral("G%1").arg(gid)));

    const bool ended = waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 60'000);
    if (!ended) {
        peer.kill();
        peer.waitForFinished(5'000);
    }
    const QString out = QString::fromUtf8(peer.readAll());
    ASSERT_TRUE(ended) << out.toStdString();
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

class GroupPeer : public SessionTest {};

TEST_F(GroupPeer, DISABLED_BobAppliesBecomesAnAdminAndSeesTheGroupGo)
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
    ChatWsService::instance().attach(session);
    ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }, 20'000));
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = env.session.hasToken = true;
        return env;
    });

    // Finds the group by name and applies from its profile with a note.
    GroupSearchState search;
    ASSERT_TRUE(awaitVoid(search.runSearch(QStringLiteral("review")), 20'000));
    ASSERT_EQ(search.results()->rowCount(), 1);
    QVariantMap args = search.extraOf(0);
    const QString route = search.routeOf(0);
    args.insert(QStringLiteral("gid"), route.mid(QStringLiteral("/group/").size()));
    const QString room = QStringLiteral("G") + args.value(QStringLiteral("gid")).toString();
    const qint64 gid = args.value(QStringLiteral("gid")).toLongLong();
    GroupProfileState profile;
    profile.setRouter(&router);
    QObject::connect(&profile, &GroupProfileState::textRequested, &profile, [&profile] {
        QMetaObject::invokeMethod(
            &profile, [&profile] { profile.answerText(QStringLiteral("I review books")); }, Qt::QueuedConnection);
    });
    profile.setArgs(args);
    ASSERT_TRUE(waitUntil([&] { return !profile.loading(); }, 20'000));
    ASSERT_EQ(profile.actionKind(), QStringLiteral("join"));
    EXPECT_EQ(profile.groupName(), QStringLiteral("Review club"));
    ASSERT_TRUE(awaitVoid(profile.runJoinGroup(), 20'000));
    ASSERT_EQ(profile.actionKind(), QStringLiteral("pending"));
    std::printf("bob applied\n");

    // Approved: the room comes into his chat list.
    ASSERT_TRUE(waitUntil([&] { return hasRoomNow(room); }, 60'000));
    std::printf("bob has the room\n");

    // Made an admin: his management page shows the managers' part.
    GroupManagementState *shown = nullptr;
    std::unique_ptr<GroupManagementState> page;
    const bool admin = waitUntil(
        [&] {
            if (!page || !page->loading()) {
                if (page && page->myRoleRank() == 1)
                    return true;
                page = std::make_unique<GroupManagementState>();
                page->setGid(gid);
                shown = page.get();
            }
            return false;
        },
        60'000);
    ASSERT_TRUE(admin);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(page->isOwner());
    EXPECT_TRUE(page->showJoinRequests()) << "carol's request";
    std::printf("bob is an admin\n");

    // Dissolved: the room leaves his list.
    ASSERT_TRUE(waitUntil([&] { return !hasRoomNow(room); }, 60'000));
    ChatWsService::instance().disconnect();
}

} // namespace
} // namespace pm::test
