// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inbox signed in to the fake server over the real socket, on the fake clock.

#include "PresentedNotifications.h"
#include "SocketFixture.h"
#include "TestLog.h"
#include "core/Json.h"
#include "endpoints/NotificationEndpoints.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/NotificationService.h"

namespace pm::test {

class InboxTest : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        PresentedNotifications::watch();
    }
    void TearDown() override
    {
        if (NotificationService::exists())
            inbox().detach();
        SocketTest::TearDown();
    }

    static NotificationService &inbox() { return NotificationService::instance(); }
    static AppNotificationService &app() { return AppNotificationService::instance(); }

    /// Files an entry for the signed-in user (the server pushes it to a signed-in socket).
    Json file(const QString &event, const QString &content, const QString &sender = QStringLiteral("U7"),
              const Json &meta = Json::object())
    {
        return fake::fileNotification(*fake.server, uid(), event, QStringLiteral("title"), content, sender, meta);
    }
    /// n entries filed in a row ("e0", "e1", ...).
    void fileMany(int n, const QString &prefix = QStringLiteral("e"))
    {
        for (int i = 0; i < n; ++i)
            file(QStringLiteral("friend.request"), prefix + QString::number(i), QStringLiteral("U%1").arg(100 + i));
    }
    Json &serverInbox() { return fake::inboxOf(*fake.server, uid()); }
    qsizetype requests(const char *path) const { return fake.server->requestsTo(QString::fromLatin1(path)).size(); }
    qsizetype listQueries() const
    {
        return requests("/notification/query_all") + requests("/notification/query_after");
    }

    /// Socket signed in, then the inbox attached and its first fetch ended.
    void startSignedIn()
    {
        ASSERT_TRUE(connectNow());
        startInbox();
    }
    void startInbox(std::optional<SessionContext> context = std::nullopt)
    {
        inbox().attach(context.value_or(session()));
        ASSERT_TRUE(idle());
    }
    /// No fetch running any more.
    static bool idle()
    {
        return waitUntil([] { return !inbox().isLoading(); }, 20'000);
    }
    /// The fetches that ended so far, by their log line.
    static int fetchesLogged()
    {
        return countLoggedStartingWith(LogLevel::Info, QStringLiteral("NotificationService: fetched "));
    }
    static QStringList contents()
    {
        QStringList out;
        for (const ServerNotification &n : inbox().notifications())
            out << n.content;
        return out;
    }
    /// Moves the clock until the socket is signed in again.
    bool reconnect()
    {
        for (int step = 0; step < 400 && !socket().isAuthenticated(); ++step) {
            if (socket().reconnectPending())
                advance(500);
            else
                (void)waitUntil([] { return socket().isAuthenticated() || socket().reconnectPending(); }, 2'000);
        }
        return socket().isAuthenticated();
    }
};

} // namespace pm::test
