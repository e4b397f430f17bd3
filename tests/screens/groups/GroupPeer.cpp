// SPDX-License-Identifier: GPL-3.0-or-later
// Bob, the second client of GroupEndToEndTest: started by that test with the fake server's port and
// his uid, he applies to the group, becomes an admin and sees the group go.
#include "GroupsFixture.h"
#include "core/Json.h"
#include "platform/SystemInfoChannels.h"
#include "screens/groups/GroupCreateState.h"
#include "screens/groups/GroupProfileState.h"
#include "screens/groups/GroupSearchState.h"
#include "screens/notifications/InvitesInboxState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/notifications/NotificationService.h"

namespace pm::test {
namespace {

// Plays one client through a group's life against a fake server in another process: sign-in,
// search, application, membership, promotion and removal. The port and uid come in through
// environment variables, and the printed lines tell the starting process how far he has got. The
// session is brought up by hand in a fixed order, since the login needs the server entry and the
// store and chat services need the session that the login yields. From the application on,
// progress hangs on what other clients do, so the stages wait on polled state and cannot change
// places.
const char *kPeerPort = "PM_GROUP_PEER_PORT";
const char *kPeerUid = "PM_GROUP_PEER_UID";

// Reads the room list afresh on each call, so it can serve as a polled condition; an empty list
// gives false.
bool hasRoomNow(const QString &key)
{
    const auto &rooms = ChatDataService::instance().rooms();
    return std::any_of(rooms.begin(), rooms.end(), [&](const ChatRoomSummary &r) { return r.key == key; });
}

// Reports a fixed wired connection, so that code asking for connectivity gets an answer without a
// real plugin.
class TestNetwork final : public platform::ConnectivityChannel {
public:
    TestNetwork() : ConnectivityChannel(platform::names::kConnectivity) {}
    [[nodiscard]] std::optional<QList<platform::ConnectionKind>> current() const override
    {
        return QList<platform::ConnectionKind>{platform::ConnectionKind::Ethernet};
    }
};

class GroupPeer : public SessionTest {};

TEST_F(GroupPeer, BobAppliesBecomesAnAdminAndSeesTheGroupGo)
{
    setvbuf(stdout, nullptr, _IONBF, 0); // the first process reads this as it comes
    const QString port = qEnvironmentVariable(kPeerPort);
    const qint64 me = qEnvironmentVariable(kPeerUid).toLongLong();
    ASSERT_FALSE(port.isEmpty());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Connections that start from the default configuration pick up this certificate only if it is
    // set before they are made, so this precedes the login.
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
    // Cleared after the prefs are written, so that nothing cached before the new entry is carried
    // into the login.
    PmApiClient::instance().clearCachedServerState();
    AuthState &auth = AuthState::instance();
    ASSERT_TRUE(awaitVoid(auth.init(), 20'000));
    const LoginResult login = *awaitTask(api::login(me, QStringLiteral("pw-bob"), false), 20'000);
    ASSERT_FALSE(login.error);
    UserProfile self;
    self.uid = QString::number(me);
    self.username = QStringLiteral("bob");
    // Two optionals are nested: the outer one comes from awaitTask, the inner is the sign-in's own
    // result, where nullopt is the success expected here.
    ASSERT_EQ(*awaitTask(auth.commitSignIn(selectedBaseUrl(), login, self, me, QStringLiteral("pw-bob")), 20'000),
              std::nullopt);
    const SessionContext session = *auth.sessionContext();
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    auto &store = LocalMessageStore::instance();
    // The scope comes first because openDatabase is given the serverKey taken from it.
    store.setScope(session.baseUrl, me);
    // A timeout and a null database both end up as nullptr and fail the assertion.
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
    // The gid is cut from the route: "/group/42" leaves "42", which makes the room key "G42".
    args.insert(QStringLiteral("gid"), route.mid(QStringLiteral("/group/").size()));
    const QString room = QStringLiteral("G") + args.value(QStringLiteral("gid")).toString();
    const qint64 gid = args.value(QStringLiteral("gid")).toLongLong();
    GroupProfileState profile;
    profile.setRouter(&router);
    // Connected before the join starts, and answered through the queue so that answerText runs
    // after the signal's emission has returned, as with a real dialog.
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
            // The first pass only creates a page. Later passes leave a loading page alone, accept
            // a loaded one of rank 1 and replace any other, so a promotion that comes after a load
            // is seen by the next page.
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
    // Holds only if carol's application is still waiting when this page loads.
    EXPECT_TRUE(page->showJoinRequests()) << "carol's request";
    std::printf("bob is an admin\n");

    // Dissolved: the room leaves his list.
    ASSERT_TRUE(waitUntil([&] { return !hasRoomNow(room); }, 60'000));
    ChatWsService::instance().disconnect();
}

} // namespace
} // namespace pm::test
