// SPDX-License-Identifier: GPL-3.0-or-later
// Two clients, end to end: this process is alice; a second process is bob (GroupPeer.cpp).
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
    peer.start(QStringLiteral(PM_GROUP_PEER_PROGRAM), {});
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

} // namespace
} // namespace pm::test
