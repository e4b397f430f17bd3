// SPDX-License-Identifier: GPL-3.0-or-later
// One message, end to end: the fake server pushes it over the socket, the chat store presents it,
// and dunst on the test display shows it (./test.sh starts the display, PM_TEST_DISPLAY).
#include "Dunst.h"
#include "LivePacket.h"
#include "PresentedNotifications.h"
#include "PrivateBus.h"
#include "RecordingRouter.h"
#include "SocketFixture.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/FreedesktopNotifications.h"
#include "screens/settings/developer/NotificationTestState.h"
#include "services/notifications/AppNotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

namespace pm::test {
namespace {

// Runs notifications through the whole chain: fake server, socket, chat store, notification
// service and a real dunst process on a private D-Bus. SetUp builds it from the far end, first
// dunst and its channel, then settings, message store and socket, and last the services and the
// router. The tests choose the focus, cause a notification, and compare what dunst displays with
// what the app reports and which routes were opened. Since dunst is a separate process, its
// results are waited for.
class NotificationEndToEnd : public SocketTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PM_TEST_DISPLAY"))
            << "this test needs an X display for dunst: run it through ./test.sh";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) << "dunst is not installed";
        SocketTest::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
        const QString config = homePath() + QStringLiteral("/dunstrc");
        // Opening for writing is enough to create an empty file, so dunst runs on its built-in
        // defaults and not on a configuration of the user.
        QFile(config).open(QIODevice::WriteOnly);
        QProcess &dunst = m_bus.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config}, env());
        ASSERT_EQ(dunst.state(), QProcess::Running);
        // The channel comes once dunst owns the name: a later change of owner would make it forget
        // what it showed, as it must for a restarted server.
        QDBusConnection probe = m_bus.connect();
        // A running process need not have claimed its name yet, so the bus itself is asked, over a
        // connection of its own.
        ASSERT_TRUE(waitUntil(
            [&] {
                return probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
            },
            10'000));
        auto channel = std::make_unique<runner::FreedesktopNotifications>(platform::names::kLocalNotifications,
                                                                          m_bus.connect());
        // Taken before the move below, which hands the channel to the registry and leaves the
        // unique_ptr empty.
        auto *notifications = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("LocalNotificationsPlugin"))
            .registerChannel(std::move(channel));
        // Each poll calls initialize again until it reports success, so the call has to bear
        // repetition.
        ASSERT_TRUE(waitUntil([&] { return awaitTask(notifications->initialize()).value_or(false); }, 10'000));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));

        auto &store = LocalMessageStore::instance();
        // The scope comes first because opening the database reads the server key from it.
        store.setScope(session().baseUrl, uid());
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid())).value_or(nullptr));
        // The services are attached to a socket that is already signed in, so the messages pushed
        // later find them listening.
        ASSERT_TRUE(connectNow());
        ChatDataService::instance().attach(session());
        AppNotificationService::instance().attach(session());
        router = std::make_shared<RecordingRouter>();
        PresentedNotifications::watch();
        ASSERT_TRUE(awaitVoid(AppNotificationService::instance().initialize(router), 20'000));
        ASSERT_TRUE(AppNotificationService::instance().isInitialized());
        peer = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    }
    QProcessEnvironment env() const { return dunstEnvironment(m_bus); }
    // The test:: prefix is needed: inside the class the bare name finds this member, which hides
    // the free function.
    QString dunstctl(const QStringList &args) const { return test::dunstctl(m_bus, args); }
    QString displayed() { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}); }
    /// The peer's message stored at the server and pushed to the signed-in socket.
    void peerSends()
    {
        auto &history = fake::SyncRooms::of(*fake.server);
        const QString room = QStringLiteral("U%1").arg(peer);
        // The message is stored in the history before it is pushed. push returns how many sockets
        // it reached, and exactly the one signed-in socket is expected.
        ASSERT_EQ(rt().push(uid(), livePacketOf(history, room, history.addMessage(room, peer))), 1);
    }
    static void setFocused(bool focused)
    {
        // The lambda keeps its own copy of the flag because the service calls it later. It always
        // gives an answer, so the lifecycle is not consulted.
        AppNotificationService::instance().setFocusSource([focused] { return std::optional(focused); });
    }

    // Gives the last 20 log entries for failure messages: 30 entries start at index 10, and with 5
    // the max keeps the start at 0.
    static std::string logTail()
    {
        QStringList out;
        const QList<LogEntry> log = appLogger().recent();
        for (qsizetype i = std::max<qsizetype>(0, log.size() - 20); i < log.size(); ++i)
            out << log[i].message + QLatin1Char(' ') + log[i].error;
        return out.join(u'\n').toStdString();
    }

    PrivateBus m_bus;
    std::shared_ptr<RecordingRouter> router;
    qint64 peer = 0;
};

TEST_F(NotificationEndToEnd, InTheBackgroundDunstShowsOneNotificationWhoseTapOpensTheChatInFrontOneToast)
{
    setFocused(false);
    QSignalSpy shown(&AppNotificationService::instance(), &AppNotificationService::systemShown);
    peerSends();
    ASSERT_TRUE(waitUntil([&] { return displayed() == QLatin1String("1"); }, 20'000)) << logTail();
    // dunst can display the notification before its answer is back in the app, so the tap below
    // waits for both sides.
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }, 20'000)); // the app knows what it showed
    EXPECT_TRUE(AppNotificationService::instance().toasts().isEmpty());
    // Zero is the position of the topmost notification, whose default action dunst runs as a click
    // would.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(waitUntil([&] { return !router->calls.isEmpty(); }, 20'000)) << logTail();
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("push /chat/U%1").arg(peer)});

    setFocused(true);
    peerSends();
    ASSERT_TRUE(waitUntil([] { return AppNotificationService::instance().toasts().size() == 1; }, 20'000))
        << PresentedNotifications::list().size() << logTail();
    EXPECT_EQ(AppNotificationService::instance().toasts().first().content.route, QStringLiteral("/chat/U%1").arg(peer));
    // Lets a second toast or a late system notification arrive before the counts are taken as
    // final.
    processEvents();
    EXPECT_EQ(AppNotificationService::instance().toasts().size(), 1);
    EXPECT_EQ(shown.count(), 1); // the toast came instead of a second system notification
    // Only "2" is ruled out, because the tap may already have closed the first notification, so 0
    // and 1 are both fine.
    EXPECT_NE(displayed(), QLatin1String("2"));
}

TEST_F(NotificationEndToEnd, TheNotificationTestPagesSystemButtonShowsTheSampleAndItsTapOpensTheSampleRoute)
{
    setFocused(false);
    NotificationTestState page;
    // The page is created after SetUp has registered the channel, so its first sample can already
    // find system notifications available. triggerSystem uses the same index.
    ASSERT_TRUE(page.samples()->get(0).value("systemEnabled").toBool()) << "dunst runs: the button is on";
    QSignalSpy shown(&AppNotificationService::instance(), &AppNotificationService::systemShown);
    page.triggerSystem(0);
    ASSERT_TRUE(waitUntil([&] { return displayed() == QLatin1String("1"); }, 20'000)) << logTail();
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }, 20'000));
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(waitUntil([&] { return !router->calls.isEmpty(); }, 20'000)) << logTail();
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("push /chat/U10001")}) << "even with no such user";
}

} // namespace
} // namespace pm::test
