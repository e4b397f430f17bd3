// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inbox signed in to the fake server's support desk, with a staff account beside the user.

#include "../notifications/InboxFixture.h"
#include "StaffCalls.h"
#include "endpoints/TicketEndpoints.h"

namespace pm::test {

class TicketTest : public InboxTest {
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        staffUid = fake.server->state().addAccount(QStringLiteral("sam"), kStaffPassword);
        fake.server->state().setRole(staffUid, QStringLiteral("admin"));
    }

    static inline const QString kUserPassword = QStringLiteral("pw-alice");
    static inline const QString kStaffPassword = QStringLiteral("pw-sam");

    fake::TicketDesk &desk() { return fake::TicketDesk::of(*fake.server); }
    int calls(const char *path) { return desk().calls[path]; }
    Json lastBody(const char *path) { return desk().lastBody(path); }
    /// Keys of the last request to path in the order they were sent, credentials left out.
    QStringList lastKeys(const char *path)
    {
        QStringList out;
        const Json body = lastBody(path);
        if (body.is_object())
            for (auto it = body.begin(); it != body.end(); ++it)
                out << QString::fromStdString(it.key());
        return out;
    }

    qint64 staffUid = 0;
};

} // namespace pm::test
