// SPDX-License-Identifier: GPL-3.0-or-later
// How the long-lived services reach each other: every signal one service sends another is
// connected here, and the hooks that hand a value back are installed here. The services look
// each other up at each call, so a replaced instance (a reset, a test) is reached too.
// Calling a function again replaces what it wired before.
#include "ServiceWiring.h"

#include "core/Detached.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/IpOverride.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/SecurityNotice.h"
#include "services/api/info/ServerConnectionBanner.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/forums/ForumPublisher.h"
#include "services/l10n/L10n.h"
#include "services/media/MediaNotices.h"
#include "services/notifications/AppNotificationService.h"
#include "services/notifications/InlineReplyService.h"
#include "services/notifications/NotificationService.h"
#include "services/realtime/ChatDataService.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"
#include "services/transfer/MediaProxy.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/instance/SingleInstanceServer.h"
#include "shell/router/AppRouter.h"
#include "shell/router/RouteTable.h"
#include "shell/window/TrayService.h"
#include "shell/window/WindowFocusNotifier.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace pm::root {

namespace {

/// The connections one wiring function made, dropped before it wires again.
class Wired {
public:
    // Handles whose sender has since been destroyed may still be listed; disconnecting them merely
    // returns false.
    void reset()
    {
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
        m_connections.clear();
    }
    void add(QMetaObject::Connection c) { m_connections.push_back(std::move(c)); }

private:
    std::vector<QMetaObject::Connection> m_connections;
};

/// The app router as the notifications drive it; gone with the router.
class RouterForNotifications final : public NotificationRouter {
public:
    // Holds the router without owning it, so the caller keeps it alive for as long as routes
    // should open.
    explicit RouterForNotifications(router::AppRouter &router) : m_router(&router) {}
    // Once the router is destroyed the location is empty, and go() and push() do nothing.
    [[nodiscard]] QString location() const override { return m_router ? m_router->location() : QString(); }
    void go(const QString &location) override
    {
        if (m_router)
            m_router->go(location);
    }
    void push(const QString &location) override
    {
        if (m_router)
            m_router->push(location);
    }

private:
    // QPointer turns null by itself when the router is destroyed, which matters because this
    // adapter is handed out as a shared_ptr and can outlive it.
    QPointer<router::AppRouter> m_router;
};

// What the message store tells the user about its file.
const LocalizedText kStoreTexts[] = {
    {"historySetAside",
     "The message history on this computer was damaged. It has been kept aside, and your messages are loaded "
     "again from the server.",
     "本机的消息记录已损坏，已另存备份，消息将从服务器重新载入。", "本機之訊錄已損，已另存，訊將自服器重載。"},
    {"diskFull",
     "No space left on the disk: new messages are not kept on this computer. Sending and receiving still work.",
     "磁盘空间已满：新消息不会保存在本机，收发消息仍可使用。", "磁碟已滿：新訊不存於本機，收發如常。"},
    {"historyReadOnly",
     "The message history on this computer cannot be written: new messages are not kept here. Sending and "
     "receiving still work.",
     "无法写入本机的消息记录：新消息不会保存在本机，收发消息仍可使用。", "本機之訊錄不可寫：新訊不存於此，收發如常。"},
};

} // namespace

void wireConnectionNotices()
{
    // Static, so the handles survive until the next call. Without the reset a second call would
    // connect every lambda again, and one signal would show two snackbars. Each wiring function
    // has its own list, so rewiring one leaves the others' connections alone.
    static Wired wired;
    wired.reset();
    // The message database's troubles, in plain words.
    auto &store = LocalMessageStore::instance();
    // The sender is also the context object here and in the connections below: the connection ends
    // with the sender, and the lambda runs in the thread the sender lives in.
    wired.add(QObject::connect(&store, &LocalMessageStore::databaseSetAside, &store, [] {
        SnackbarService::instance().show(lookupText(kStoreTexts, QStringLiteral("historySetAside")),
                                         SnackbarService::Info);
    }));
    // One signal covers two cases: true picks the full disk text, false the read-only one. Both
    // are shown as errors because new messages are not kept, while a history set aside is only
    // information, as it is loaded again.
    wired.add(QObject::connect(&store, &LocalMessageStore::databaseUnwritable, &store, [](bool diskFull) {
        SnackbarService::instance().show(
            lookupText(kStoreTexts, diskFull ? QStringLiteral("diskFull") : QStringLiteral("historyReadOnly")),
            SnackbarService::Error);
    }));
    auto &client = PmApiClient::instance();
    wired.add(QObject::connect(&client, &PmApiClient::requestSucceeded, &client,
                               [] { ServerConnectionBanner::instance().reportSuccess(); }));
    // Both values are passed on, since an address alone does not tell whether https was asked for.
    wired.add(QObject::connect(&client, &PmApiClient::baseUrlResolved, &client,
                               [](bool httpsRequested, const QString &baseUrl) {
                                   SecurityNotice::instance().checkTransport(httpsRequested, baseUrl);
                               }));
    // wireSession() listens to this same signal for the checked keys. The two connections are
    // independent, and neither function relies on the other having run first.
    wired.add(QObject::connect(&client, &PmApiClient::serverStateCleared, &client,
                               [] { SecurityNotice::instance().clearHttpsFallback(); }));
    // A new address override reaches remote media too; a proxy made later takes it anyway.
    auto &overrides = IpOverrideStore::instance();
    // exists() is asked first so that an override change does not call instance() on a proxy
    // nobody has needed yet.
    wired.add(QObject::connect(&overrides, &IpOverrideStore::clientsReset, &overrides, [] {
        if (MediaProxy::exists())
            MediaProxy::instance().resetUpstreamClient();
    }));
    // The media views' short messages go to the app's snackbar.
    auto &media = media::MediaNotices::instance();
    wired.add(QObject::connect(&media, &media::MediaNotices::notice, &media, [](const QString &text, bool isError) {
        SnackbarService::instance().show(text, isError ? SnackbarService::Error : SnackbarService::Info);
    }));
    // The User-Agent names the installed version, as the package information tells it.
    client.setPackageVersionSource([]() -> std::optional<QString> {
        const auto *info = platform::channel<platform::PackageInfoChannel>(platform::names::kPackageInfo);
        if (!info || !info->isAvailable())
            return std::nullopt;
        const std::optional<platform::PackageInfo> package = info->read();
        return package ? std::optional(package->version) : std::nullopt;
    });
    // The client reaches the banner only through these two functions. `retry` is a factory that
    // makes a new task at each call, which lets a probe try more than once; it is moved on, so the
    // banner's side holds it from then on.
    client.setProbeHooks({
        .isProbing = [] { return ServerConnectionBanner::instance().probing(); },
        .startProbe =
            [](std::function<QCoro::Task<bool>()> retry) {
                ServerConnectionBanner::instance().startProbe(std::move(retry));
            },
    });
}

void wireSession()
{
    static Wired wired;
    wired.reset();
    auto &client = PmApiClient::instance();
    wired.add(QObject::connect(&client, &PmApiClient::serverNoteReceived, &client,
                               [](const QString &note) { AuthState::instance().setServerNote(note); }));
    wired.add(QObject::connect(&client, &PmApiClient::serverStateCleared, &client,
                               [] { RsaKeyTrustService::instance().forgetCheckedKeys(); }));
    // What became of a forum post or comment published after its editor closed.
    auto &publisher = ForumPublisher::instance();
    wired.add(QObject::connect(&publisher, &ForumPublisher::notice, &publisher, [](const QString &text) {
        SnackbarService::instance().show(text, SnackbarService::Info);
    }));
    // Whatever relogin() returns goes straight back to the client, which is how the client learns
    // the outcome. Like the key lookup below, this is a single hook set by a setter and not a
    // signal connection, so `wired` does not track it.
    client.setOnTokenExpired([] { return AuthState::instance().relogin(); });
    client.setBoundKeyLookup(
        [](const QString &authority) { return RsaKeyTrustService::instance().sealingKeyFor(authority); });
}

void wireChatData()
{
    static Wired wired;
    wired.reset();
    auto &sync = MessageSyncService::instance();
    // The room and its messages pass through unchanged; sync and the chat store stay unaware of
    // each other.
    wired.add(QObject::connect(&sync, &MessageSyncService::syncedMessagesReady, &sync,
                               [](const QString &room, const QList<ChatMessage> &messages) {
                                   ChatDataService::instance().applySyncedMessages(room, messages);
                               }));
    // "/forward" takes the message as its route's extra, as a ChatMessage value.
    router::setChatMessagePredicate(
        [](const QVariant &extra) { return extra.metaType() == QMetaType::fromType<ChatMessage>(); });
}

void wireShowWindow()
{
    static Wired wired;
    wired.reset();
    auto &server = SingleInstanceServer::instance();
    wired.add(QObject::connect(&server, &SingleInstanceServer::showRequested, &server, [] {
        TrayService::instance().show();
        appLogger().info(QStringLiteral("Hand-over from a second copy: window brought to the front"));
    }));
}

void wireNotifications(router::AppRouter &router)
{
    // Nothing here is a signal connection, so there is no `Wired` list. The order counts: the
    // focus source and the route check are installed before initialize() starts, so that its first
    // steps already find them.
    auto &notifications = AppNotificationService::instance();
    // Three answers are possible: focused, not focused, and nullopt while the notifier is not
    // initialized. Returning false for the last would claim that the window is in the background
    // when that is simply not known.
    notifications.setFocusSource([]() -> std::optional<bool> {
        const WindowFocusNotifier &focus = WindowFocusNotifier::instance();
        if (!focus.isInitialized())
            return std::nullopt;
        return focus.value();
    });
    // A location is known when the app's route table matches it. The lambda captures nothing, so
    // it does not depend on the router's lifetime.
    NotificationService::instance().setRouteKnown(
        [](const QString &location) { return router::RouteTable::app().match(location).has_value(); });
    // The task is not awaited here: the lines below can run before initialize() has finished. The
    // string labels the detached task.
    runDetached(notifications.initialize(std::make_shared<RouterForNotifications>(router)),
                QStringLiteral("AppNotificationService.initialize"));
    BackgroundNotificationBridge::instance().registerHandler();
    // No route means an ordinary start, and nothing is opened. Otherwise openRoute gets the same
    // `true` as a tapped toast does, so the route takes the place of the current one.
    if (const std::optional<QString> route = BackgroundNotificationBridge::instance().takeLaunchRoute())
        notifications.openRoute(*route, true);
}

} // namespace pm::root
