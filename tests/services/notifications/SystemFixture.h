// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The app notifications with a session on the fake server, the real freedesktop channel on a
// private bus served by FakeNotificationServer, the host bridge and a router that records.

#include "FakeDBusServers.h"
#include "PrivateBus.h"
#include "RecordingRouter.h"
#include "SocketFixture.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/FreedesktopNotifications.h"
#include "plugins/HostChannels.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/InlineReplyService.h"
#include "services/settings/SettingsStore.h"

#include <QSignalSpy>

namespace pm::test {

// Sets up one end of a system notification next to the other: the app service presents through the
// real channel, and the fake server records what arrives over the bus. SetUp goes from the bus to
// the server, the channel, the settings and last the session. It only creates the router;
// initialize() hands it over, so a test can change settings or focus before the service starts.
// The service, the registry and the settings store are shared singletons, while the bus and the
// server belong to one test.
class SystemTest : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        ASSERT_TRUE(m_bus.isRunning()) << "dbus-daemon did not start";
        m_serverBus = m_bus.connect();
        ASSERT_TRUE(server.serveOn(m_serverBus));
        auto &registry = platform::PlatformRegistry::instance();
        auto channel = std::make_unique<runner::FreedesktopNotifications>(platform::names::kLocalNotifications,
                                                                          m_bus.connect());
        // Taken before the move empties the unique_ptr. The registry's side owns the channel from
        // then on, so this pointer must never be deleted here.
        notifications = channel.get();
        registry.registrarForPlugin(QStringLiteral("LocalNotificationsPlugin")).registerChannel(std::move(channel));
        runner::registerHostChannels(registry);
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        app().attach(session());
        router = std::make_shared<RecordingRouter>();
    }

    static AppNotificationService &app() { return AppNotificationService::instance(); }
    void setFocus(std::optional<bool> focused)
    {
        // Captures the value, not a reference, because the service keeps the lambda after this
        // call has returned.
        app().setFocusSource([focused] { return focused; });
    }
    /// initialize() with the recording router, awaited.
    bool initialize() { return awaitVoid(app().initialize(router), 20'000) && app().isInitialized(); }
    static void setSetting(const settings::Setting<bool> &key, bool on)
    {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(key.key.toString(), on)));
    }
    static NotificationContent content(const QString &id, const QString &kind = QStringLiteral("friend.request"),
                                       std::optional<QString> room = std::nullopt)
    {
        NotificationContent c;
        c.id = id;
        c.title = QStringLiteral("Title ") + id;
        c.body = QStringLiteral("Body");
        c.kind = kind;
        c.route = room ? QStringLiteral("/chat/") + *room : QStringLiteral("/account");
        c.roomId = room;
        c.threadKey = room;
        return c;
    }
    /// Shown in the background: the fake server has it and the app knows it showed it.
    bool showInBackground(const NotificationContent &c)
    {
        setFocus(false);
        const qsizetype before = server.shown.size();
        // The count and the spy are in place before present(), so nothing shown during the call
        // itself is missed.
        QSignalSpy shown(&app(), &AppNotificationService::systemShown);
        app().present(c);
        // Exactly one more is expected: a duplicate makes the wait fail.
        return waitUntil([&] { return server.shown.size() == before + 1 && shown.count() == 1; }, 20'000);
    }

    // Declared first, so it is destroyed last, after the connection and the server that use it.
    PrivateBus m_bus;
    QDBusConnection m_serverBus{QString()};
    FakeNotificationServer server;
    runner::FreedesktopNotifications *notifications = nullptr;
    std::shared_ptr<RecordingRouter> router;
};

} // namespace pm::test
