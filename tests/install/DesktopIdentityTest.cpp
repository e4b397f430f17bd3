// SPDX-License-Identifier: GPL-3.0-or-later
// The names the desktop matches the running program by: the desktop file the window names, the
// window class the entry expects, and the desktop entry its notifications name.
#include "../plugins/support/FakeDBusServers.h"
#include "../plugins/support/PrivateBus.h"
#include "AwaitTask.h"
#include "RunnerEnvironment.h"
#include "TestApp.h"
#include "plugins/FreedesktopNotifications.h"

#include <QFile>
#include <QGuiApplication>

using namespace pm;

namespace {

// The value of one key of the [Desktop Entry] group of the entry the install puts in share/applications.
QString entryValue(const QString &desktopFileName, const QString &key)
{
    QFile file(QStringLiteral(PM_DIST_DIR "/") + desktopFileName + QStringLiteral(".desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

class DesktopIdentityTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        runner::nameApplication();
    }
};

TEST_F(DesktopIdentityTest, TheWindowNamesTheInstalledEntryAndItsClass)
{
    const QString id = QGuiApplication::desktopFileName();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(QFile::exists(QStringLiteral(PM_DIST_DIR "/") + id + QStringLiteral(".desktop"))) << id.toStdString();
    // On X11 the window's class is the application name; the entry matches windows by it.
    EXPECT_EQ(entryValue(id, QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
    EXPECT_EQ(entryValue(id, QStringLiteral("Icon")), id);
}

TEST_F(DesktopIdentityTest, NotificationsNameTheSameEntry)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
    QDBusConnection serverBus = bus.connect();
    test::FakeNotificationServer server;
    ASSERT_TRUE(server.serveOn(serverBus));
    runner::FreedesktopNotifications channel(QStringLiteral("test/notifications"), bus.connect());
    ASSERT_EQ(test::awaitTask(channel.initialize()), true);
    platform::NotificationRequest request;
    request.id = 1;
    request.title = QStringLiteral("Alice");
    request.body = QStringLiteral("Hello");
    ASSERT_EQ(test::awaitTask(channel.show(request)), true);
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown.first().hints.value(QStringLiteral("desktop-entry")).toString(),
              QGuiApplication::desktopFileName());
}

} // namespace
