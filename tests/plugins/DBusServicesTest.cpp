// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "FakeDBusServers.h"
#include "PrivateBus.h"
#include "TestApp.h"
#include "plugins/FreedesktopNotifications.h"
#include "plugins/SmallServices.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

using namespace pm;
using namespace pm::platform;

// Runs the notification, wake lock and keychain code against a private message bus instead of the
// user's session bus. The fixture owns the bus; NotificationsTest adds a fake notification server
// and a channel, each on its own connection, so calls and signals really cross the bus. The server
// must be registered before the channel is initialized, since initialization fails without one.
// Signals arrive later than they are emitted, so the tests wait for them and then compare what the
// fakes and the spies recorded.
class DBusServicesTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // a bus.
        ASSERT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
    }
    test::PrivateBus m_bus;
};

// Puts a running fake server and an initialized channel before each test. A test that changes the
// server's capabilities has to call initialize() again, because the channel goes by what it
// learned there.
class NotificationsTest : public DBusServicesTest {
protected:
    void SetUp() override
    {
        DBusServicesTest::SetUp();
        // Kept as a member so that a test can later take the service name off this connection and
        // play a server restart.
        m_serverBus = m_bus.connect();
        ASSERT_TRUE(m_server.serveOn(m_serverBus));
        m_channel = std::make_unique<runner::FreedesktopNotifications>(QStringLiteral("test/notifications"),
                                                                       m_bus.connect());
        ASSERT_EQ(test::awaitTask(m_channel->initialize()), true);
    }
    void TearDown() override
    {
        // The channel goes first, while the bus and the fake server it talks to still exist; as
        // members they outlive TearDown().
        m_channel.reset();
        DBusServicesTest::TearDown();
    }
    // A task that yields no value counts as not shown, so the callers can assert on a plain bool.
    bool show(NotificationRequest request)
    {
        return test::awaitTask(m_channel->show(std::move(request))).value_or(false);
    }
    // The last flag of an action asks for typed text: "reply" needs it, "mute" doesn't. Which of
    // the two reaches the server therefore depends on whether it supports inline replies.
    static NotificationRequest message(int id, const QString &title)
    {
        NotificationRequest r;
        r.id = id;
        r.title = title;
        r.body = QStringLiteral("body");
        r.payload = QStringLiteral(R"({"route":"/chat/U1","room_id":"U1"})");
        r.category = QStringLiteral("im.received");
        r.actions = {{QStringLiteral("reply"), QStringLiteral("Reply"), true},
                     {QStringLiteral("mute"), QStringLiteral("Mute"), false}};
        return r;
    }
    test::FakeNotificationServer m_server;
    // QDBusConnection has no default constructor, so it needs a name here; SetUp() replaces it
    // with a connection to m_bus.
    QDBusConnection m_serverBus{QString()};
    std::unique_ptr<runner::FreedesktopNotifications> m_channel;
};

TEST_F(NotificationsTest, ShowSendsTheNotificationWithItsHints)
{
    ASSERT_TRUE(m_channel->serverInfo().has_value());
    EXPECT_EQ(m_channel->serverInfo()->name, QStringLiteral("fake-notifyd"));
    NotificationRequest r = message(11, QStringLiteral("Alice"));
    r.sound = false;
    r.urgency = NotificationUrgency::Critical;
    ASSERT_TRUE(show(r));
    ASSERT_EQ(m_server.shown.size(), 1);
    // Actions travel as a flat list of keys and labels. The channel puts a "default" pair ahead of
    // the request's own actions; it stands for a click on the notification itself.
    const auto &n = m_server.shown.first();
    EXPECT_EQ(n.app, QStringLiteral("Pellmar Client"));
    EXPECT_EQ(n.summary, QStringLiteral("Alice"));
    EXPECT_EQ(n.replaces, 0u);
    // The Critical level travels as the number 2, and sound = false as the suppress-sound hint.
    EXPECT_EQ(n.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_EQ(n.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
    EXPECT_TRUE(n.hints.value(QStringLiteral("suppress-sound")).toBool());
    // No inline replies on this server: the text action is left out, the plain one stays.
    EXPECT_EQ(n.actions,
              (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("mute"),
                           QStringLiteral("Mute")}));
    EXPECT_FALSE(m_channel->supportsTextInput());
}

TEST_F(NotificationsTest, BodyStaysTextOnMarkupServers)
{
    const QString text = QStringLiteral(R"(<img src="https://tracker.test/p.png"> & <b>hi</b>)");
    NotificationRequest r = message(11, QStringLiteral("Alice"));
    r.body = text;
    ASSERT_TRUE(show(r));
    // This server doesn't announce markup, so escaping would make the user read entities such as
    // &lt; in the body.
    EXPECT_EQ(m_server.shown.last().body, text);

    // Once markup is announced, the same text must be escaped, or the server could render the tags
    // and load the image. The new capability only takes effect after initialize() has run again.
    m_server.capabilities << QStringLiteral("body-markup");
    ASSERT_EQ(test::awaitTask(m_channel->initialize()), true);
    ASSERT_TRUE(show(r));
    EXPECT_EQ(m_server.shown.last().body, text.toHtmlEscaped());
    EXPECT_FALSE(m_server.shown.last().body.contains(u'<'));
}

TEST_F(NotificationsTest, SameAppIdReplacesTheShownNotification)
{
    ASSERT_TRUE(show(message(11, QStringLiteral("first"))));
    ASSERT_TRUE(show(message(12, QStringLiteral("other"))));
    ASSERT_TRUE(show(message(11, QStringLiteral("second"))));
    ASSERT_EQ(m_server.shown.size(), 3);
    // The third request repeats app id 11, so it carries the server id of the first and replaces
    // it. App id 12 in between was new and sends 0, which means no replacement.
    EXPECT_EQ(m_server.shown.at(2).replaces, m_server.shown.at(0).id);
    EXPECT_EQ(m_server.shown.at(1).replaces, 0u);
}

TEST_F(NotificationsTest, ActionsComeBackWithPayloadAndAppId)
{
    ASSERT_TRUE(show(message(11, QStringLiteral("Alice"))));
    const uint serverId = m_server.shown.first().id;
    // The spy is set up before the signals are emitted, and the wait is needed because they come
    // back over the bus.
    QSignalSpy responded(m_channel.get(), &LocalNotificationsChannel::responded);
    emit m_server.ActionInvoked(serverId, QStringLiteral("default"));
    emit m_server.ActionInvoked(serverId, QStringLiteral("mute"));
    ASSERT_TRUE(test::waitUntil([&] { return responded.count() == 2; }));
    const auto tap = responded.at(0).at(0).value<NotificationResponse>();
    // A click on the notification itself arrives as "default" and is passed on as an empty action
    // id. The payload and the app's id 11 come from what the channel remembered for this server
    // id.
    EXPECT_TRUE(tap.actionId.isEmpty());
    EXPECT_EQ(tap.payload, message(11, {}).payload);
    EXPECT_EQ(tap.notificationId, 11);
    EXPECT_EQ(responded.at(1).at(0).value<NotificationResponse>().actionId, QStringLiteral("mute"));
}

TEST_F(NotificationsTest, SignalsForOtherProgramsNotificationsAreIgnored)
{
    ASSERT_TRUE(show(message(11, QStringLiteral("Alice"))));
    QSignalSpy responded(m_channel.get(), &LocalNotificationsChannel::responded);
    QSignalSpy closed(m_channel.get(), &LocalNotificationsChannel::closed);
    // The server's signals reach every listener, so ids that the channel didn't create must be
    // dropped. They arrive in order, so once the valid response is in, the two foreign signals
    // have been handled as well.
    emit m_server.ActionInvoked(999, QStringLiteral("default"));
    emit m_server.NotificationClosed(999, 2);
    emit m_server.ActionInvoked(m_server.shown.first().id, QStringLiteral("default")); // marks the queue's end
    ASSERT_TRUE(test::waitUntil([&] { return responded.count() == 1; }));
    processEvents();
    EXPECT_EQ(responded.count(), 1);
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(NotificationsTest, ARestartedServersIdsAreNotTakenForOurs)
{
    ASSERT_TRUE(show(message(11, QStringLiteral("Alice"))));
    // Server ids are only meaningful to the server that gave them out. After a restart the same
    // number may belong to another program's notification.
    const uint oldId = m_server.shown.first().id;
    QSignalSpy responded(m_channel.get(), &LocalNotificationsChannel::responded);
    ASSERT_TRUE(m_serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(m_server.serveOn(m_bus.connect())); // the server comes back as a new owner
    // The channel must have noticed the loss of the old owner before the stale id is used; it then
    // clears its server info.
    ASSERT_TRUE(test::waitUntil([&] { return !m_channel->serverInfo().has_value(); }));
    emit m_server.ActionInvoked(oldId, QStringLiteral("default"));
    ASSERT_TRUE(show(message(12, QStringLiteral("Bob")))); // reconnects to the new owner
    EXPECT_EQ(m_server.shown.last().replaces, 0u);
    // The round trip of show() and this call let the stale signal arrive before the count is
    // checked.
    processEvents();
    EXPECT_EQ(responded.count(), 0);
}

TEST_F(NotificationsTest, InlineReplyServersCarryTheTypedText)
{
    m_server.capabilities << QStringLiteral("inline-reply");
    ASSERT_EQ(test::awaitTask(m_channel->initialize()), true);
    ASSERT_TRUE(m_channel->supportsTextInput());
    ASSERT_TRUE(show(message(11, QStringLiteral("Alice"))));
    // The text action is sent under the server's key "inline-reply", not under its own id "reply".
    EXPECT_TRUE(m_server.shown.first().actions.contains(QStringLiteral("inline-reply")));
    QSignalSpy responded(m_channel.get(), &LocalNotificationsChannel::responded);
    emit m_server.NotificationReplied(m_server.shown.first().id, QStringLiteral("on my way"));
    ASSERT_TRUE(test::waitUntil([&] { return responded.count() == 1; }));
    const auto reply = responded.first().first().value<NotificationResponse>();
    // The server reports only its id and the typed text; the channel turns that back into the
    // request's action id and the app's id.
    EXPECT_EQ(reply.actionId, QStringLiteral("reply"));
    EXPECT_EQ(reply.input, QStringLiteral("on my way"));
    EXPECT_EQ(reply.notificationId, 11);
}

TEST_F(NotificationsTest, CancelClosesAndForgetsTheNotification)
{
    ASSERT_TRUE(show(message(11, QStringLiteral("Alice"))));
    const uint serverId = m_server.shown.first().id;
    QSignalSpy closed(m_channel.get(), &LocalNotificationsChannel::closed);
    ASSERT_TRUE(test::awaitVoid(m_channel->cancel(11)));
    // The app cancels by its own id 11, but the server must be sent the id it gave out.
    EXPECT_EQ(m_server.closeRequests, QList<uint>{serverId});
    ASSERT_TRUE(test::waitUntil([&] { return closed.count() == 1; }));
    // The signal carries the app's id first and then the reason, which tells a close by the app
    // from other ones.
    EXPECT_EQ(closed.first().at(0).toInt(), 11);
    EXPECT_EQ(closed.first().at(1).value<NotificationCloseReason>(), NotificationCloseReason::ClosedByApp);
    // Forgotten: showing the id again is a new notification, and a cancel of an unknown id sends nothing.
    ASSERT_TRUE(show(message(11, QStringLiteral("again"))));
    EXPECT_EQ(m_server.shown.last().replaces, 0u);
    ASSERT_TRUE(test::awaitVoid(m_channel->cancel(12345)));
    EXPECT_EQ(m_server.closeRequests.size(), 1);
}

TEST_F(DBusServicesTest, NoNotificationServerMeansUnavailableNotShown)
{
    // Nothing serves notifications on this bus. Initialization has to end with false, and the
    // reason names the service that wasn't found.
    runner::FreedesktopNotifications channel(QStringLiteral("test/notifications"), m_bus.connect());
    EXPECT_EQ(test::awaitTask(channel.initialize()), false);
    EXPECT_FALSE(channel.isAvailable());
    EXPECT_TRUE(channel.unavailableReason().contains(QStringLiteral("org.freedesktop.Notifications")));
    NotificationRequest r;
    r.id = 1;
    r.title = QStringLiteral("t");
    // Showing and asking for permission also end with false, so a caller can tell that the user
    // saw nothing.
    EXPECT_EQ(test::awaitTask(channel.show(r)), false);
    EXPECT_EQ(test::awaitTask(channel.requestPermission()), false);
}

TEST_F(DBusServicesTest, WakeLockInhibitsOnceAndReleasesItsCookie)
{
    test::FakeScreenSaver saver;
    ASSERT_TRUE(saver.serveOn(m_bus.connect()));
    runner::ScreenSaverWakeLock lock(QStringLiteral("test/wakelock"), m_bus.connect());
    EXPECT_EQ(test::awaitTask(lock.enable(QStringLiteral("Video playback"))), true);
    // The second call succeeds without a second Inhibit request. Enabling isn't counted, so the
    // single disable() below ends it and releases the one cookie.
    EXPECT_EQ(test::awaitTask(lock.enable(QStringLiteral("Video playback"))), true);
    EXPECT_TRUE(lock.isEnabled());
    ASSERT_EQ(saver.inhibits.size(), 1);
    EXPECT_EQ(saver.inhibits.first().first, QStringLiteral("Pellmar Client"));
    EXPECT_EQ(saver.inhibits.first().second, QStringLiteral("Video playback"));
    EXPECT_EQ(test::awaitTask(lock.disable()), true);
    EXPECT_FALSE(lock.isEnabled());
    EXPECT_EQ(saver.released, QList<uint>{41});
}

TEST_F(DBusServicesTest, WakeLockDisabledWhileEnablingHoldsNothing)
{
    test::FakeScreenSaver saver;
    ASSERT_TRUE(saver.serveOn(m_bus.connect()));
    runner::ScreenSaverWakeLock lock(QStringLiteral("test/wakelock"), m_bus.connect());
    // The task is kept and not awaited, so disable() comes while the request may still be under
    // way. The enabling then has to end with false, although the screen saver may have granted it.
    auto enabling = lock.enable(QStringLiteral("Call"));
    EXPECT_EQ(test::awaitTask(lock.disable()), true);
    EXPECT_EQ(test::awaitTask(std::move(enabling)), false);
    EXPECT_FALSE(lock.isEnabled());
    // The Inhibit call may or may not have reached the saver. Either way, each one must be matched
    // by a release, which can arrive after both tasks have ended; a cookie left over would keep
    // the screen awake.
    ASSERT_TRUE(test::waitUntil([&] { return saver.released.size() == int(saver.inhibits.size()); }));
}

TEST_F(DBusServicesTest, WakeLockWithoutScreenSaverIsUnavailable)
{
    runner::ScreenSaverWakeLock lock(QStringLiteral("test/wakelock"), m_bus.connect());
    // No screen saver service is on this bus, so enabling ends with false and the lock names the
    // service it lacks.
    EXPECT_EQ(test::awaitTask(lock.enable(QStringLiteral("Call"))), false);
    EXPECT_FALSE(lock.isEnabled());
    EXPECT_FALSE(lock.isAvailable());
    EXPECT_TRUE(lock.unavailableReason().contains(QStringLiteral("org.freedesktop.ScreenSaver")));
}

// The keychain must report a missing Secret Service, never pretend a write worked. The probe runs in
// a child process whose session bus has no secrets provider (nothing there can be activated either).
TEST_F(DBusServicesTest, SecureStoreWithoutSecretServiceReportsUnavailable)
{
    QProcess probe;
    // The probe gets the private bus through its environment, so it doesn't talk to the keychain
    // of the user who runs the tests.
    probe.setProcessEnvironment(m_bus.environment());
    probe.start(QStringLiteral(PM_KEYCHAIN_PROBE), {});
    // The limit of 60 seconds turns a probe that waits for a missing service into a failure
    // instead of a stuck run.
    ASSERT_TRUE(probe.waitForFinished(60000)) << "probe hung";
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    // Reporting the store as unavailable is a normal outcome for the probe, so it must still exit
    // with 0.
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString() << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("write=unavailable"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("read=unavailable"))) << out.toStdString();
    // The write must not appear to have worked through some other storage, so the probe may not
    // print the value as read back.
    EXPECT_FALSE(out.contains(QStringLiteral("value=s3cr3t"))) << out.toStdString();
}
