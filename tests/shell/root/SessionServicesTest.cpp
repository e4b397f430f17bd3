// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/root/SessionServices.h"
#include "TestApp.h"

#include <QStringList>

using namespace pm;
using namespace pm::root;

namespace {

// Keeps the context it was handed until it is detached, as a real session service does.
class ContextHolder : public SessionScoped {
public:
    // Keeps a reference to the caller's list, so the list must outlive the holder. Sharing one
    // list among several holders is what records the order of calls across them.
    ContextHolder(QString name, QStringList &log) : m_name(std::move(name)), m_log(log) {}
    QString name() const override { return m_name; }
    void attach(const SessionContext &context) override
    {
        m_log << m_name + QStringLiteral(" attach ") + QString::number(context.uid);
        held = context;
    }
    void detach() override
    {
        m_log << m_name + QStringLiteral(" detach");
        held.reset();
    }
    std::optional<SessionContext> held;

private:
    QString m_name;
    QStringList &m_log;
};

// Derives the token from the uid, so account(8, ...) carries "t8". Two calls with equal arguments
// therefore build equal contexts, and a different uid changes the token too.
SessionContext account(qint64 uid, const char *base)
{
    SessionContext c;
    c.uid = uid;
    c.baseUrl = QString::fromLatin1(base);
    c.credentials.token = QStringLiteral("t") + QString::number(uid);
    return c;
}

} // namespace

TEST(SessionServicesTest, AttachAndDetachFollowTheirOwnOrdersAndTheNextAccountGetsItsOwnContext)
{
    QStringList log;
    ContextHolder data(QStringLiteral("data"), log), socket(QStringLiteral("socket"), log),
        poller(QStringLiteral("poller"), log);
    // Detaching here is not the attach order reversed, which would be poller, socket, data. A
    // service that merely walked one list backwards would fail the log check.
    SessionServices services(
        {.attachOrder = {&data, &socket, &poller}, .detachOrder = {&poller, &data, &socket}, .closeOrder = {&poller}});

    services.attachAll(account(7, "https://a.example"));
    services.detachAll();
    EXPECT_FALSE(data.held || socket.held || poller.held);
    services.attachAll(account(8, "https://b.example"));
    for (const ContextHolder *s : {&data, &socket, &poller}) {
        // Asserts before the next line dereferences the optional.
        ASSERT_TRUE(s->held) << s->name().toStdString();
        EXPECT_EQ(*s->held, account(8, "https://b.example")) << s->name().toStdString();
    }
    // The close order names only the poller, so the log gains a single "poller detach" after the
    // second round of attaching.
    services.windowClosing();
    EXPECT_EQ(log,
              (QStringList{"data attach 7", "socket attach 7", "poller attach 7", "poller detach", "data detach",
                           "socket detach", "data attach 8", "socket attach 8", "poller attach 8", "poller detach"}));
}
