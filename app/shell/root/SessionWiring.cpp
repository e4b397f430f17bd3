// SPDX-License-Identifier: GPL-3.0-or-later
// The session's wiring: the session-scoped services in the order they attach and detach.
// A service that is built replaces its stand-in here and nowhere else.
#include "SessionServices.h"
#include "services/forums/ForumPendingService.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/InlineReplyService.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/ChatWsService.h"
#include "services/realtime/PresenceService.h"
#include "services/settings/DraftStore.h"
#include "services/tickets/TicketInboxService.h"
#include "services/transfer/MediaAddressRule.h"

namespace pm::root {

namespace {

/// A built service in the lists: reached through its instance at each step, since the lists
/// outlive any one instance (tests start from fresh ones).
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
    static ServiceOnDemand<DraftStore> drafts;                             // the account its keys belong to
    static ServiceOnDemand<ChatDataService> chatData;                      // attachToSession / reset
    static ServiceOnDemand<PresenceService> presence;                      // start / clear
    static ServiceOnDemand<ChatWsService> chatSocket;                      // connect / disconnect
    static ServiceOnDemand<MediaAddressRule> mediaRule;                    // the server whose media loads untapped
    static ServiceOnDemand<NotificationService> notifications;             // start / stop
    static ServiceOnDemand<ForumPendingService> forumPending;              // start / stop
    static ServiceOnDemand<TicketInboxService> ticketInbox;                // start / stop, which resets its counters
    static ServiceOnDemand<AppNotificationService> appNotifications;       // clearAll, withdraws its own
    static ServiceOnDemand<BackgroundNotificationBridge> backgroundBridge; // clear

    static SessionServices services(SessionServiceOrder{
        .attachOrder = {&drafts, &mediaRule, &chatData, &presence, &chatSocket, &appNotifications, &notifications,
                        &forumPending, &ticketInbox},
        // The notifications go quiet first, the data they would show goes last.
        .detachOrder = {&notifications, &forumPending, &ticketInbox, &appNotifications, &presence, &chatSocket,
                        &chatData, &backgroundBridge, &mediaRule, &drafts},
        // The window going away stops the pollers.
        .closeOrder = {&notifications, &forumPending, &ticketInbox},
    });
    return services;
}

} // namespace pm::root
