// SPDX-License-Identifier: GPL-3.0-or-later
// The inbox while the socket drops, closes and the server restarts, on loopback and the fake
// clock, with the server filing entries all along. After every catch-up the inbox is the server's
// (each entry once), its count the server's, nothing was presented twice and polling runs only
// while the socket is signed out. PM_INBOX_FAULTS sets the number of faults (30 by default; the
// stress run takes 1,000).
#include "InboxFixture.h"

#include <QSet>

#include <random>

namespace pm::test {
namespace {

class InboxFaultsTest : public InboxTest {
protected:
    [[nodiscard]] qint64 tokenLifetimeS() const override { return 365LL * 24 * 3600; }

    [[nodiscard]] QSet<QString> serverKeys()
    {
        QSet<QString> keys;
        for (const Json &e : serverInbox())
            keys.insert(ServerNotification::fromServerJson(e)->dedupeKey());
        return keys;
    }
    [[nodiscard]] static QStringList inboxKeys()
    {
        QStringList keys;
        for (const ServerNotification &n : inbox().notifications())
            keys << n.dedupeKey();
        return keys;
    }
    [[nodiscard]] bool caughtUp()
    {
        const QStringList mine = inboxKeys();
        return !inbox().isLoading() && mine.size() == static_cast<qsizetype>(serverInbox().size())
            && QSet<QString>(mine.cbegin(), mine.cend()) == serverKeys()
            && inbox().unreadCount() == static_cast<qint64>(serverInbox().size());
    }
    /// Moves the clock and the loop until signed in again and caught up.
    bool settle()
    {
        for (int step = 0; step < 2'000; ++step) {
            if (socket().isAuthenticated() && caughtUp())
                return true;
            if (socket().isAuthenticated()) {
                if (!waitUntil([this] { return caughtUp(); }, 300))
                    advance(500);
            } else if (socket().reconnectPending()) {
                advance(500);
            } else if (!waitUntil([] { return socket().isAuthenticated() || socket().reconnectPending(); }, 2'000)) {
                advance(1'000);
            }
            processEvents();
        }
        return false;
    }
    [[nodiscard]] std::string describe()
    {
        QStringList out{QStringLiteral("signed in %1, loading %2, inbox %3, server %4, unread %5, polling %6")
                            .arg(socket().isAuthenticated())
                            .arg(inbox().isLoading())
                            .arg(inbox().notifications().size())
                            .arg(serverInbox().size())
                            .arg(inbox().unreadCount())
                            .arg(inbox().isPolling())};
        const QList<LogEntry> log = appLogger().recent();
        for (qsizetype i = std::max<qsizetype>(0, log.size() - 20); i < log.size(); ++i)
            out << log[i].message + QLatin1Char(' ') + log[i].error;
        return out.join(u'\n').toStdString();
    }
    int filed = 0;
    void fileOne() { file(QStringLiteral("friend.request"), QStringLiteral("entry %1").arg(++filed)); }
};

TEST_F(InboxFaultsTest, TheInboxIsTheServersAfterEveryFault)
{
    const int faults = qEnvironmentVariableIntValue("PM_INBOX_FAULTS") > 0
        ? qEnvironmentVariableIntValue("PM_INBOX_FAULTS")
        : 30;
    std::mt19937 random(20261227);
    fileOne();
    startSignedIn();
    ASSERT_TRUE(settle()) << describe();
    for (int fault = 0; fault < faults; ++fault) {
        SCOPED_TRACE(fault);
        appLogger().clearRecent();
        // Entries while signed in come as pushes; those while away come with the catch-up. One
        // every fifth fault keeps the total (201 at 1,000 faults) below the 300 an incremental
        // merge keeps.
        if (fault % 10 == 0)
            fileOne();
        switch (random() % 3) {
        case 0: rt().dropAll(); break;
        case 1: rt().closeAll(); break;
        default: ASSERT_TRUE(fake.server->restart()); break;
        }
        if (fault % 10 == 5)
            fileOne();
        ASSERT_TRUE(settle()) << describe();
        EXPECT_FALSE(inbox().isPolling()) << "signed in, yet polling";
        EXPECT_LE(countLogged(LogLevel::Info, QStringLiteral("NotificationService: WS re-authenticated, catching up")),
                  1);
    }
    // Nothing was presented twice.
    QSet<QString> ids;
    for (const NotificationContent &c : PresentedNotifications::list())
        EXPECT_TRUE(!ids.contains(c.id) && (ids.insert(c.id), true)) << c.id.toStdString();
    QSet<QString> toasted;
    for (const InAppToast &t : app().toasts())
        EXPECT_FALSE(toasted.contains(t.content.id) || (toasted.insert(t.content.id), false));
}

} // namespace
} // namespace pm::test
