// SPDX-License-Identifier: GPL-3.0-or-later
// Runs against dunst on the test X display that ./test.sh starts (PM_TEST_DISPLAY).
#include "AwaitTask.h"
#include "Dunst.h"
#include "PrivateBus.h"
#include "TestApp.h"
#include "plugins/FreedesktopNotifications.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace pm;
using namespace pm::platform;

// Tests the desktop notification channel against a dunst process on a private bus, so that a tap
// or a close travels the full way: show() sends the notification, dunstctl plays the user, and the
// server's signal comes back as responded or closed. SetUp() builds this in order: the bus, then
// dunst, then a channel connected to the same bus. Signals arrive through the event loop, so the
// tests attach a QSignalSpy before they show anything and then wait for its count.
class DunstTest : public test::AppTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PM_TEST_DISPLAY"))
            << "these tests need an X display for dunst: run them through ./test.sh (scripts/with-test-session.sh "
               "sets PM_TEST_DISPLAY)";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) << "dunst is not installed";
        AppTest::SetUp();
        ASSERT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
        // dunst refuses /dev/null as its configuration; an empty file gives it the defaults.
        const QString config = homePath() + QStringLiteral("/dunstrc");
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(config).open(QIODevice::WriteOnly);
        QProcess &dunst = m_bus.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config}, env());
        ASSERT_EQ(dunst.state(), QProcess::Running) << dunst.readAll().toStdString();
        m_channel = std::make_unique<runner::FreedesktopNotifications>(QStringLiteral("test/notifications"),
                                                                       m_bus.connect());
        // A running process may not own the notification name yet, so initialize() is repeated
        // until it answers true; an attempt that does not finish counts as false.
        const bool up = test::waitUntil([&] { return test::awaitTask(m_channel->initialize()).value_or(false); },
                                        10000);
        ASSERT_TRUE(up) << "dunst did not take the notification bus name: " << dunst.readAll().toStdString();
    }
    void TearDown() override
    {
        // Lets go of the channel while the bus it is connected to is still up, since m_bus lives
        // until the fixture is destroyed.
        m_channel.reset();
        AppTest::TearDown();
    }
    QProcessEnvironment env() const { return test::dunstEnvironment(m_bus); }
    QString dunstctl(const QStringList &args) const { return test::dunstctl(m_bus, args); }
    NotificationRequest request(int id) const
    {
        NotificationRequest r;
        r.id = id;
        r.title = QStringLiteral("Alice");
        r.body = QStringLiteral("你好 there");
        r.payload = QStringLiteral(R"({"route":"/chat/U1"})");
        r.timeoutMs = 0; // stays until acted on
        return r;
    }
    test::PrivateBus m_bus;
    std::unique_ptr<runner::FreedesktopNotifications> m_channel;
};

TEST_F(DunstTest, ServerIsFoundAndTapComesBackWithThePayload)
{
    ASSERT_TRUE(m_channel->serverInfo().has_value());
    EXPECT_EQ(m_channel->serverInfo()->name, QStringLiteral("dunst"));
    EXPECT_TRUE(m_channel->serverInfo()->capabilities.contains(QStringLiteral("actions")));
    QSignalSpy responded(m_channel.get(), &LocalNotificationsChannel::responded);
    ASSERT_EQ(test::awaitTask(m_channel->show(request(5))), true);
    // The action below needs a notification on display, so the test waits until dunst counts one.
    ASSERT_TRUE(test::waitUntil([&] {
        return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == "1";
    }));
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(test::waitUntil([&] { return responded.count() == 1; }, 10000));
    const auto tap = responded.first().first().value<NotificationResponse>();
    // An empty action id stands for a tap on the notification itself.
    EXPECT_TRUE(tap.actionId.isEmpty());
    EXPECT_EQ(tap.payload, request(5).payload);
    // This is the id from the request, not the number the server assigns, so the channel has to
    // map one to the other.
    EXPECT_EQ(tap.notificationId, 5);
}

TEST_F(DunstTest, ReplacingKeepsOneAndClosingIsReported)
{
    QSignalSpy closed(m_channel.get(), &LocalNotificationsChannel::closed);
    ASSERT_EQ(test::awaitTask(m_channel->show(request(5))), true);
    // The same id again: the second call must replace the first notification, so dunst shows one
    // and not two.
    ASSERT_EQ(test::awaitTask(m_channel->show(request(5))), true);
    ASSERT_TRUE(test::waitUntil([&] {
        return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == "1";
    }));
    dunstctl({QStringLiteral("close")});
    ASSERT_TRUE(test::waitUntil([&] { return closed.count() == 1; }, 10000));
    EXPECT_EQ(closed.first().at(0).toInt(), 5);
    EXPECT_EQ(closed.first().at(1).value<NotificationCloseReason>(), NotificationCloseReason::Dismissed);
}
