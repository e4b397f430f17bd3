// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice signed in with her socket and inbox, bob an admin, and the fake server's announcements.

#include "NotificationsScreenFixture.h"
#include "endpoints/AnnouncementEndpoints.h"
#include "screens/announcements/AnnouncementScreenState.h"

namespace pm::test {

class AnnouncementsTest : public NotificationScreenTest {
protected:
    void SetUp() override
    {
        NotificationScreenTest::SetUp();
        bob = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        fake.server->state().setRole(bob, QStringLiteral("admin"));
    }
    QString post(qint64 sender, const QString &content, qint64 second)
    {
        return fake::Announcements::post(*fake.server, sender, content, second);
    }
    /// The signed-in user becomes an admin at the server and in her profile.
    void makeAliceAdmin()
    {
        fake.server->state().setRole(uid(), QStringLiteral("admin"));
        ASSERT_TRUE(awaitVoid(AuthState::instance().refreshProfile(), 20'000));
        ASSERT_TRUE(AuthState::instance().isAdmin());
    }
    static bool loaded(AnnouncementScreenState &state)
    {
        return waitUntil([&] { return !state.loading() && state.hasLoaded(); }, 20'000);
    }
    qsizetype queries() const { return requests("/announcement/query_all"); }
    qint64 bob = 0;
};

} // namespace pm::test
