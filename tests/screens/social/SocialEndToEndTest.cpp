// SPDX-License-Identifier: GPL-3.0-or-later
// Two clients, end to end: this process is alice; a second process is bob (SocialPeer.cpp), who
// finds her by name and sends a request. Alice sees it over her socket, accepts it on the page,
// and both see the other online; bob's "Send Message" opens the direct room.
#include "SocialFixture.h"
#include "core/Json.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "screens/social/UserProfileState.h"
#include "services/api/session/PasswordLogin.h"
#include "shell/router/AppRouter.h"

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
    peer.start(QStringLiteral(PM_SOCIAL_PEER_PROGRAM), {});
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

} // namespace
} // namespace pm::test
