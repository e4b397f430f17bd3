// SPDX-License-Identifier: GPL-3.0-or-later
// The session's wiring: the session-scoped services in the order they attach and detach.
// A service that is built replaces its stand-in here and nowhere else.
#include "SessionServices.h"
#include "services/realtime/ChatDataService.h"

namespace pm::root {

namespace {

// A process-wide service reached at each step, never held: the instance is made on first use.
template <class S>
class ServiceOnDemand final : public SessionScoped {
public:
    [[nodiscard]] QString name() const override { return S::instance().name(); }
    void attach(const SessionContext &context) override { S::instance().attach(context); }
    void detach() override { S::instance().detach(); }
};

} // namespace

SessionServices &sessionServices()
{
    static ServiceOnDemand<ChatDataService> chatData;
    static NotBuiltSessionService presence(QStringLiteral("PresenceService"), QStringLiteral("start"),
                                           QStringLiteral("clear"));
    static NotBuiltSessionService chatSocket(QStringLiteral("ChatWsService"), QStringLiteral("connect"),
                                             QStringLiteral("disconnect"));
    static NotBuiltSessionService notifications(QStringLiteral("NotificationService"), QStringLiteral("start"),
                                                QStringLiteral("stop"));
    static NotBuiltSessionService forumPending(QStringLiteral("ForumPendingService"), QStringLiteral("start"),
                                               QStringLiteral("stop"));
    // Not stopped at sign-out: without a session its refreshes only reset its counters.
    static NotBuiltSessionService ticketInbox(QStringLiteral("TicketInboxService"), QStringLiteral("start"), {});
    static NotBuiltSessionService appNotifications(QStringLiteral("AppNotificationService"), {},
                                                   QStringLiteral("clearAll"));
    static NotBuiltSessionService backgroundBridge(QStringLiteral("BackgroundNotificationBridge"), {},
                                                   QStringLiteral("clear"));

    static SessionServices services(SessionServiceOrder{
        .attachOrder = {&chatData, &presence, &chatSocket, &notifications, &forumPending, &ticketInbox},
        // The notifications go quiet first, the data they would show goes last.
        .detachOrder = {&notifications, &forumPending, &appNotifications, &presence, &chatSocket, &chatData,
                        &backgroundBridge},
        // The window going away stops the two pollers.
        .closeOrder = {&notifications, &forumPending},
    });
    return services;
}

} // namespace pm::root
