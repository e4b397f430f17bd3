// SPDX-License-Identifier: GPL-3.0-or-later
#include "InlineReplyService.h"

#include "AppNotificationService.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/session/AuthState.h"
#include "services/realtime/MessageSendApi.h"

#include <QRegularExpression>

namespace pm {

namespace {

// Looked up again on each call and null when no channel is registered, so both callers test the
// pointer before using it.
platform::LocalNotificationsChannel *facility()
{
    return platform::channel<platform::LocalNotificationsChannel>(platform::names::kLocalNotifications);
}

} // namespace

// Falls back in one step: text that is not JSON, JSON that is not an object and an object without
// a string "route" all end as a bare route. For example {"route":"/chat","room_id":"G12"} gives
// route "/chat" and room "G12", while plain "/chat" gives the same route and no room.
InlineReplyService::Payload InlineReplyService::parsePayload(const QString &payload)
{
    const std::optional<Json> value = json::parse(payload);
    if (value && value->is_object()) {
        if (const Json *route = json::member(*value, "route"); route && route->is_string()) {
            Payload out;
            out.route = json::toQt(route->get<std::string>());
            // A missing, non-string or empty room_id leaves roomId unset but keeps the route;
            // handleResponse then declines the reply.
            if (const Json *room = json::member(*value, "room_id"); room && room->is_string() && !room->empty()) {
                const QString text = json::toQt(room->get<std::string>());
                if (!text.isEmpty())
                    out.roomId = text;
            }
            return out;
        }
    }
    return Payload{std::nullopt, payload};
}

bool InlineReplyService::isReplyRoom(const QString &roomId)
{
    // Built once, on the first call. At most 18 digits keeps the number inside qint64, whose
    // largest value has 19. "U12" matches; "G" alone and "u12" do not.
    static const QRegularExpression form(QStringLiteral("^[UG][0-9]{1,18}$"));
    return form.match(roomId).hasMatch();
}

QCoro::Task<std::optional<InlineReplyService::Credentials>> InlineReplyService::readCredentials()
{
    AuthState &auth = AuthState::instance();
    // init() is awaited only when neither a live nor a saved uid is known. A failure there is
    // logged and turned into "no credentials", so the exception does not reach handleResponse.
    if (!auth.uid() && !auth.savedUid()) {
        try {
            co_await auth.init();
        } catch (...) {
            appLogger().warning(QStringLiteral("InlineReplyService: AuthState.init failed: ") + currentFailureText());
            co_return std::nullopt;
        }
    }
    // The live uid wins over the saved one.
    const std::optional<qint64> uid = auth.uid() ? auth.uid() : auth.savedUid();
    if (!uid)
        co_return std::nullopt;
    // Falls from the live password to the saved one and then to an empty string. Empty is accepted
    // only while a request token exists; without either there is nothing to sign with.
    const QString credential = auth.password().value_or(auth.savedPassword().value_or(QString()));
    const bool tokenInUse = auth.credentials().requestToken().has_value();
    if (!tokenInUse && credential.isEmpty())
        co_return std::nullopt;
    co_return Credentials{credential, *uid};
}

// The response is taken by value because it is still read after several suspensions. The checks
// that need no waiting come first, so a response that is not a usable reply ends before any
// credentials are read.
QCoro::Task<bool> InlineReplyService::handleResponse(platform::NotificationResponse response)
{
    const QString text = response.input.trimmed();
    if (response.actionId != QLatin1String("reply") || text.isEmpty() || response.payload.isEmpty())
        co_return false;
    const std::optional<QString> roomId = parsePayload(response.payload).roomId;
    if (!roomId || !isReplyRoom(*roomId))
        co_return false;
    // Only a notification this process showed for the account signed in now takes a reply.
    if (!response.notificationId
        || !AppNotificationService::instance().isCurrentAccountNotification(*response.notificationId))
        co_return false;
    // The service may be destroyed while a co_await is suspended, so self is tested after each
    // wait before members are used again.
    QPointer self(this);
    const std::optional<Credentials> credentials = co_await readCredentials();
    if (!self || !credentials)
        co_return false;
    api::SendOptions options;
    options.clientMid = api::newClientMid();
    const api::SendResult sent = co_await api::sendMessage(credentials->uid, credentials->credential, text, *roomId,
                                                           options);
    // Without a server reply the notification stays where it is and no signal is sent.
    if (!self || !sent.reply)
        co_return false;
    // From here on the message has been sent, so the result is true whatever becomes of the
    // notification.
    emit replySent(*roomId, text);
    co_await ensurePluginInitialized();
    if (!self)
        co_return true;
    co_await cancelNotification(*response.notificationId);
    co_return true;
}

QCoro::Task<void> InlineReplyService::ensurePluginInitialized()
{
    // The flag is raised only after initialize() reports success, so a missing channel or a failed
    // attempt is tried again with the next reply.
    if (m_pluginInitialized)
        co_return;
    auto *f = facility();
    if (!f)
        co_return;
    QPointer self(this);
    const bool ready = co_await f->initialize();
    if (self && ready)
        m_pluginInitialized = true;
}

QCoro::Task<void> InlineReplyService::cancelNotification(int id)
{
    if (auto *f = facility())
        co_await f->cancel(id);
}

// --- BackgroundNotificationBridge -------------------------------------------------------------

void BackgroundNotificationBridge::registerHandler()
{
    // A second connect would make onCall run twice for one host call.
    if (m_registered)
        return;
    auto *bridge = platform::channel<platform::BackgroundNotificationChannel>(platform::names::kBackgroundNotification);
    // m_registered is still false here, so a later call can succeed once a channel exists.
    if (!bridge) {
        appLogger().warning(QStringLiteral("BackgroundNotificationBridge: no host channel is registered"));
        return;
    }
    m_registered = true;
    connect(bridge, &platform::BackgroundNotificationChannel::methodCalled, this,
            &BackgroundNotificationBridge::onCall);
}

void BackgroundNotificationBridge::onCall(const QString &method, const QVariant &argument)
{
    // Calls of another method, or with an argument that is not a string, are dropped without a log
    // entry.
    if (method != QLatin1String(platform::BackgroundNotificationChannel::kOpenNotificationRoute)
        || argument.typeId() != QMetaType::QString)
        return;
    AppNotificationService::instance().openRoute(argument.toString());
}

std::optional<QString> BackgroundNotificationBridge::takeLaunchRoute()
{
    auto *bridge = platform::channel<platform::BackgroundNotificationChannel>(platform::names::kBackgroundNotification);
    return bridge ? bridge->takeLaunchRoute() : std::nullopt;
}

} // namespace pm
