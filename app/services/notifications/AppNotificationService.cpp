// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppNotificationService.h"

#include "InlineReplyService.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/ClientIdentity.h"
#include "services/api/NotificationLocalStore.h"
#include "services/api/PmHttpClient.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace pm {

namespace {

// Turns each notification into an in-app toast, a system notification or nothing, depending on the
// window's state, the settings and the room being read. present() filters and passes on to
// presentNow(), which either queues a toast with its own timer or starts the coroutine that
// fetches the avatar and calls the facility. Ids the facility accepted are recorded with the
// account from attach(), and onResponse() checks a tap against that record before it opens a route
// or replies. Coroutines keep a copy of m_alive and test it after a wait before they touch members
// again.
const LocalizedText kTexts[] = {
    {"reply", "Reply", "回复", "覆"},
    {"open", "Open", "打开", "啟"},
};

// Serves both as the action id put into a request and as the key of its label in kTexts;
// onResponse() compares against the same constant.
const QString kReplyAction = QStringLiteral("reply");
constexpr qint64 kSummaryKeepMs = 30'000;

AppLifecycle lifecycleOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycle::resumed;
    case Qt::ApplicationInactive: return AppLifecycle::inactive;
    case Qt::ApplicationHidden: return AppLifecycle::hidden;
    case Qt::ApplicationSuspended: return AppLifecycle::paused;
    }
    // Reached only for a value outside the four cases, which then counts as in front.
    return AppLifecycle::resumed;
}

// Inactive is left out: a window that merely lost focus keeps its toasts.
bool isAway(AppLifecycle state) { return state == AppLifecycle::hidden || state == AppLifecycle::paused; }

} // namespace

// --- MessageSummaryBuffer ---------------------------------------------------------------------

void MessageSummaryBuffer::clear()
{
    m_order.clear();
    m_content.clear();
    m_count.clear();
    m_touchedMs.clear();
    m_shown.clear();
}

void MessageSummaryBuffer::removeThread(const QString &threadKey)
{
    m_order.removeAll(threadKey);
    m_content.remove(threadKey);
    m_count.remove(threadKey);
    m_touchedMs.remove(threadKey);
    m_shown.remove(threadKey);
}

void MessageSummaryBuffer::prune(qint64 nowMs)
{
    if (m_touchedMs.isEmpty())
        return;
    // Iterates over a copy, because removeThread() edits m_order inside the loop.
    const QStringList order = m_order;
    for (const QString &key : order) {
        // A thread without a recorded time gets nowMs as its default and is kept. With nowMs at
        // 100000, a thread touched at 69999 goes and one touched at 70000 stays.
        if (m_touchedMs.value(key, nowMs) < nowMs - kSummaryKeepMs)
            removeThread(key);
    }
}

QList<NotificationContent> MessageSummaryBuffer::contents() const
{
    QList<NotificationContent> out;
    // The order comes from m_order, as the hash has none; a key without content is skipped.
    for (const QString &key : m_order) {
        if (const auto it = m_content.constFind(key); it != m_content.cend())
            out.append(*it);
    }
    return out;
}

// --- AppNotificationService -------------------------------------------------------------------

AppNotificationService::AppNotificationService() : m_suppressTimer(new Timer(this))
{
    m_suppressTimer->setSingleShot(true);
    connect(m_suppressTimer, &Timer::timeout, this, [this] { m_suppressed = false; });
}

// Suspended coroutines share the flag through their own shared_ptr, so they can still read it once
// this object is gone, and they stop when they find it false.
AppNotificationService::~AppNotificationService()
{
    *m_alive = false;
    cancelAllTimers();
}

void AppNotificationService::attach(const SessionContext &context) { m_session = context; }

// With m_shownBy and m_session emptied, isCurrentAccountNotification() answers false for every id
// recorded so far, so a late tap on one of them is ignored.
void AppNotificationService::detach()
{
    clearAll();
    m_shownBy.clear();
    m_session.reset();
    // What this process showed for the account that signed out goes with it.
    if (auto *f = facility())
        runDetached(f->cancelAll(), QStringLiteral("AppNotificationService.cancelAll"));
}

platform::LocalNotificationsChannel *AppNotificationService::facility() const
{
    return platform::channel<platform::LocalNotificationsChannel>(platform::names::kLocalNotifications);
}

QString AppNotificationService::accountKey() const
{
    if (!m_session)
        return {};
    // The server is part of the key because the same uid can exist on two servers; uid 42 gives
    // the base URL followed by "|42".
    return m_session->baseUrl + QLatin1Char('|') + QString::number(m_session->uid);
}

// --- Setting up -------------------------------------------------------------------------------

QCoro::Task<void> AppNotificationService::initialize(std::shared_ptr<NotificationRouter> router)
{
    // Stored before the early return below, so a repeated call still swaps the router.
    m_router = std::move(router);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = lifecycleOf(QGuiApplication::applicationState());
    // The flag covers both an attempt in progress and a finished one; only the failure path resets
    // it, which is what lets a later call retry.
    if (m_initStarted)
        co_return;
    m_initStarted = true;
    // Tracked apart from m_initStarted: a retry runs through here again and would otherwise
    // connect the same signals twice, handling each event twice.
    if (!m_observersRegistered) {
        m_observersRegistered = true;
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { didChangeAppLifecycleState(lifecycleOf(state)); });
        connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this] { onSettingsChanged(); });
        if (auto *f = facility())
            connect(f, &platform::LocalNotificationsChannel::responded, this, &AppNotificationService::onResponse);
    }
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto *f = facility();
        if (!f)
            throw std::runtime_error("no notification facility is registered");
        const bool ready = co_await f->initialize();
        if (!*alive)
            co_return;
        // Thrown so that a facility that reports failure takes the same logging and retry path as
        // one that throws.
        if (!ready)
            throw std::runtime_error(f->unavailableReason().toStdString());
        m_initialized = true;
        co_await requestPermissionOnce();
        if (!*alive)
            co_return;
        // The app may have been started by a tap on a notification; that tap is fetched here.
        const std::optional<platform::NotificationResponse> launch = f->launchResponse();
        if (launch && !launch->payload.isEmpty()) {
            const QString route = InlineReplyService::parsePayload(launch->payload).route;
            // Opened from a timer instead of inside this coroutine, and with replace set, so the
            // route is reached by go() and not pushed on top of the current page.
            Timer::singleShot(0, this, [this, route] { openRoute(route, true); });
        }
    } catch (...) {
        if (!*alive)
            co_return;
        appLogger().error(QStringLiteral("Local notification initialization failed"), currentFailureText());
        m_initStarted = false;
    }
}

QCoro::Task<void> AppNotificationService::requestPermissionOnce()
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    // While system notifications are off, m_permissionChecked stays false, so switching them on
    // later can still bring up the question.
    if (m_permissionChecked || !settingsStore.get(settings::systemNotifications))
        co_return;
    // Set before the first wait, so that a second call arriving meanwhile returns at the test
    // above.
    m_permissionChecked = true;
    if (settingsStore.get(settings::notificationPermissionPrompted))
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Saved before the question is put: if the app ends while the question is open, the next start
    // does not ask again.
    co_await SettingsStore::instance().set(settings::notificationPermissionPrompted.key.toString(), true);
    if (!*alive)
        co_return;
    if (auto *f = facility()) {
        const bool allowed = co_await f->requestPermission();
        // The answer is not kept; canShowSystem() goes by m_initialized and the settings alone.
        Q_UNUSED(allowed);
    }
}

void AppNotificationService::didChangeAppLifecycleState(AppLifecycle state)
{
    const AppLifecycle before = m_lifecycle;
    m_lifecycle = state;
    // Clears on going away and on a direct return from there. For hidden, inactive, resumed, the
    // queue is cleared at hidden, while the last step leaves it alone because the state before it
    // was inactive.
    if (isAway(state) || (state == AppLifecycle::resumed && isAway(before)))
        resetToasts();
}

void AppNotificationService::onSettingsChanged()
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    if (!settingsStore.get(settings::inAppNotifications))
        clearAll();
    // Emptied before the rebuild, so rebuildQueue() finds no contents: a settings change stops the
    // running toast timers and leaves the queue empty.
    m_summary.clear();
    rebuildQueue();
    // Catches up when the facility is not ready yet. A null router means initialize() was never
    // given one, and an attempt still in progress is turned back by m_initStarted.
    if (!m_initialized && settingsStore.get(settings::systemNotifications) && m_router)
        runDetached(initialize(m_router), QStringLiteral("AppNotificationService.initialize"));
    runDetached(requestPermissionOnce(), QStringLiteral("AppNotificationService.requestPermissionOnce"));
}

// --- Deciding ---------------------------------------------------------------------------------

bool AppNotificationService::kindEnabled(const NotificationContent &content) const
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    if (content.kind == QLatin1String("message.private"))
        return settingsStore.get(settings::privateChat);
    if (content.kind == QLatin1String("message.group"))
        return settingsStore.get(settings::groupChat);
    // Kinds without a switch of their own, message.summary among them, count as enabled.
    return true;
}

bool AppNotificationService::canShowSystem(const NotificationContent &content) const
{
    return m_initialized && SettingsStore::instance().get(settings::systemNotifications) && kindEnabled(content);
}

bool AppNotificationService::canShowInApp(const NotificationContent &content) const
{
    return SettingsStore::instance().get(settings::inAppNotifications) && kindEnabled(content);
}

bool AppNotificationService::canReply(const NotificationContent &content)
{
    // A reply needs a room to go to. The summary kind shares the "message." prefix and has to be
    // excluded by name.
    return content.roomId.has_value() && content.kind.startsWith(QLatin1String("message."))
        && content.kind != QLatin1String("message.summary");
}

bool AppNotificationService::isForeground() const
{
    // When a focus source is set and gives an answer, that answer outranks the lifecycle state;
    // without an answer the lifecycle decides.
    if (m_focusSource) {
        const std::optional<bool> focused = m_focusSource();
        if (focused)
            return *focused;
        appLogger().warning(QStringLiteral("Failed to read desktop window focus state: ")
                            + QStringLiteral("the window manager did not answer"));
    }
    return m_lifecycle == AppLifecycle::resumed;
}

// --- Presenting -------------------------------------------------------------------------------

bool AppNotificationService::isReadInFront(const NotificationContent &content) const
{
    // An absent roomId compares unequal to the viewed room, so content without a room is never
    // held back. isForeground() comes last because it may have to ask the focus source.
    return !m_viewedRoom.isEmpty() && content.roomId == m_viewedRoom && content.kind.startsWith(u"message.")
        && isForeground();
}

void AppNotificationService::present(const NotificationContent &content)
{
    emit presented(content);
    // presentNow() repeats neither test, so a direct call to it passes over the kind switches and
    // the room being read.
    if (kindEnabled(content) && !isReadInFront(content))
        presentNow(content);
}

void AppNotificationService::presentNow(const NotificationContent &content)
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    if (isForeground()) {
        // In front, a suppressed or disabled toast is dropped together with its sound; it does not
        // turn into a system notification.
        if (!m_suppressed && settingsStore.get(settings::inAppNotifications)) {
            playAlert();
            enqueueToast(content);
        }
    } else if (settingsStore.get(settings::systemNotifications)) {
        runDetached(showSystemNotification(content), QStringLiteral("AppNotificationService.showSystemNotification"));
    }
}

void AppNotificationService::presentPunishment(const NotificationContent &content)
{
    // The in-app setting gates both branches here, so with it off nothing appears in the
    // background either. Unlike presentNow(), this path does not look at m_suppressed.
    if (!canShowInApp(content))
        return;
    if (isForeground()) {
        playAlert();
        enqueueToast(content);
    } else if (SettingsStore::instance().get(settings::systemNotifications)) {
        runDetached(showSystemNotification(content), QStringLiteral("AppNotificationService.showSystemNotification"));
    }
}

QCoro::Task<bool> AppNotificationService::showIfAllowed(NotificationContent content)
{
    // The window state is not asked: content that passes is shown as a system notification even
    // while the window is in front.
    if (!canShowSystem(content))
        co_return false;
    const bool shown = co_await showSystemNotification(std::move(content));
    co_return shown;
}

void AppNotificationService::previewInApp(const NotificationContent &content)
{
    if (!canShowInApp(content))
        return;
    // Plays the sound without the haptic part of playAlert(), and queues the toast whatever the
    // window state or suppression.
    if (SettingsStore::instance().get(settings::notificationSound))
        playSound();
    enqueueToast(content);
}

QCoro::Task<bool> AppNotificationService::showSystemNotification(NotificationContent content)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        std::optional<QString> image;
        if (content.avatarUrl) {
            // A failed download yields no value, and the notification is then shown without an
            // image.
            image = co_await downloadAvatar(*content.avatarUrl);
            if (!*alive)
                co_return false;
        }
        auto *f = facility();
        if (!f)
            throw std::runtime_error("no notification facility is registered");
        const SettingsStore &settingsStore = SettingsStore::instance();
        platform::NotificationRequest request;
        // Derived from the content id, so showing the same content again uses the same number and
        // overwrites its entry in m_shownBy.
        request.id = notificationIdFor(content.id);
        request.title = content.title;
        request.body = content.body;
        request.payload = systemPayload(content);
        request.openLabel = lookupText(kTexts, QStringLiteral("open"));
        if (canReply(content))
            request.actions.append({kReplyAction, lookupText(kTexts, kReplyAction), true});
        request.sound = settingsStore.get(settings::notificationSound);
        request.imagePath = image.value_or(QString());
        // Grouped by kind, not by the content's threadKey: all private messages share one thread
        // id.
        request.threadId = content.kind;
        request.publicOnLockScreen = settingsStore.get(settings::lockscreenReply);
        if (content.kind.startsWith(QLatin1String("message.")))
            request.category = QStringLiteral("im.received");
        // Taken before show() is awaited, so a session change during that wait cannot file the
        // notification under the next account.
        const QString account = accountKey();
        const bool shown = co_await f->show(request);
        if (!*alive)
            co_return false;
        if (!shown)
            throw std::runtime_error(f->isAvailable() ? "the notification server refused it"
                                                      : f->unavailableReason().toStdString());
        // Recorded only once the facility has accepted it; onResponse() ignores an id that is not
        // in this table.
        m_shownBy.insert(request.id, account);
        emit systemShown(request.id, content);
        co_return true;
    } catch (...) {
        if (*alive)
            appLogger().error(QStringLiteral("Failed to show system notification"), currentFailureText());
        co_return false;
    }
}

void AppNotificationService::playAlert()
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    if (settingsStore.get(settings::notificationSound))
        playSound();
    if (settingsStore.get(settings::notifyWithHaptic))
        playHaptic();
}

void AppNotificationService::playSound()
{
    // The desktop's own alert sound: the toolkit's bell, which the desktop plays as it is set up.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    emit alertPlayed();
}

void AppNotificationService::playHaptic()
{
    // Logs once and then stays quiet, as each alert with the haptic setting on comes through here.
    if (m_hapticNoted)
        return;
    m_hapticNoted = true;
    appLogger().debug(QStringLiteral("AppNotificationService: no haptic pulse on this desktop"));
}

// --- Toast queue ------------------------------------------------------------------------------

void AppNotificationService::startToastTimer(const QString &id, qint64 ms)
{
    // Without this, the insert below would overwrite the entry of a running timer, which could
    // then no longer be stopped and would dismiss the toast too early.
    stopToastTimer(id);
    auto *timer = new Timer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, id] { dismissToast(id); });
    m_toastTimers.insert(id, timer);
    timer->start(ms);
}

void AppNotificationService::stopToastTimer(const QString &id)
{
    // take() removes the entry and yields null for an unknown id, so stopping twice does no harm.
    if (Timer *timer = m_toastTimers.take(id)) {
        timer->stop();
        // Deletion is deferred because dismissToast() gets here from this very timer's timeout
        // signal.
        timer->deleteLater();
    }
}

void AppNotificationService::cancelAllTimers()
{
    for (Timer *timer : std::as_const(m_toastTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_toastTimers.clear();
}

void AppNotificationService::enqueueToast(const NotificationContent &content)
{
    for (const InAppToast &toast : std::as_const(m_toasts)) {
        // A repeated id neither adds a toast nor restarts its timer. That includes a dismissed
        // toast that has not yet been removed.
        if (toast.content.id == content.id)
            return;
    }
    const auto n = static_cast<int>(m_toasts.size());
    // Each toast already in the list, dismissed ones included, adds a second. The third one queued
    // has n = 2 and lives 5000 + 2 × 1000 = 7000 ms.
    InAppToast toast{content, n, kToastBaseLifetimeMs + n * kToastLifetimeStepMs, false};
    m_toasts.append(toast);
    startToastTimer(content.id, toast.lifetimeMs);
    emit toastsChanged();
}

void AppNotificationService::dismissToast(const QString &id)
{
    stopToastTimer(id);
    const auto it = std::find_if(m_toasts.begin(), m_toasts.end(),
                                 [&id](const InAppToast &t) { return t.content.id == id; });
    // A second dismissal stops here, so only one removal is scheduled per toast.
    if (it == m_toasts.end() || it->dismissed)
        return;
    it->dismissed = true;
    if (it->content.kind == QLatin1String("message.summary"))
        m_summary.clear();
    else if (it->content.threadKey && !it->content.threadKey->isEmpty())
        m_summary.removeThread(*it->content.threadKey);
    // The dismissed toast stays in the list for 600 ms, which leaves the views time to animate it
    // out.
    Timer::singleShot(kRemoveAfterDismissMs, this, [this, id] {
        // Looked up again because the queue may have been cleared in the meantime and the same id
        // queued anew; that fresh toast is not dismissed and must stay.
        const bool stillDismissed = std::any_of(m_toasts.cbegin(), m_toasts.cend(), [&id](const InAppToast &t) {
            return t.content.id == id && t.dismissed;
        });
        if (stillDismissed)
            removeToast(id);
    });
    emit toastsChanged();
}

void AppNotificationService::removeToast(const QString &id)
{
    stopToastTimer(id);
    m_toasts.removeIf([&id](const InAppToast &t) { return t.content.id == id; });
    emit toastsChanged();
}

void AppNotificationService::rebuildQueue()
{
    m_summary.prune(nowMs());
    QList<InAppToast> queue;
    const QList<NotificationContent> contents = m_summary.contents();
    for (qsizetype j = 0; j < contents.size(); ++j) {
        const int position = static_cast<int>(j);
        queue.append({contents.at(j), position, kToastBaseLifetimeMs + position * kToastLifetimeStepMs, false});
    }
    // keys() returns a separate list, so stopToastTimer() may change the hash during the loop.
    const QStringList running = m_toastTimers.keys();
    for (const QString &id : running) {
        const bool kept = std::any_of(queue.cbegin(), queue.cend(),
                                      [&id](const InAppToast &t) { return t.content.id == id; });
        if (!kept)
            stopToastTimer(id);
    }
    for (const InAppToast &toast : std::as_const(queue)) {
        // A toast that was already running keeps its timer, so a rebuild does not prolong its
        // life.
        if (!m_toastTimers.contains(toast.content.id))
            startToastTimer(toast.content.id, toast.lifetimeMs);
    }
    m_toasts = queue;
    emit toastsChanged();
}

void AppNotificationService::suppressToasts()
{
    m_suppressed = true;
    // Each call starts the full 10 seconds afresh. Toasts already queued are untouched; only new
    // ones from presentNow() are held back.
    m_suppressTimer->stop();
    m_suppressTimer->start(kSuppressMs);
}

void AppNotificationService::resetToasts() { clearAll(); }

void AppNotificationService::clearAll()
{
    cancelAllTimers();
    // Removals still pending from dismissToast() find no matching toast after this and do nothing.
    m_toasts.clear();
    m_summary.clear();
    emit toastsChanged();
}

// --- Taps ---------------------------------------------------------------------------------------

bool AppNotificationService::isCurrentAccountNotification(int notificationId) const
{
    const auto it = m_shownBy.constFind(notificationId);
    // False without a session, for an id this process did not record, and for one recorded under
    // another account.
    return m_session && it != m_shownBy.cend() && *it == accountKey();
}

void AppNotificationService::onResponse(const platform::NotificationResponse &response)
{
    // Only what this process showed for the account signed in now: a notification left from
    // another account never opens or answers in this one.
    if (response.notificationId && !isCurrentAccountNotification(*response.notificationId)) {
        appLogger().info(QStringLiteral("AppNotificationService: a response to a notification of another "
                                        "session was ignored"));
        return;
    }
    // Tested before the route: a reply is passed on without opening any page.
    if (response.actionId == kReplyAction) {
        runDetached(InlineReplyService::instance().handleResponse(response),
                    QStringLiteral("InlineReplyService.handleResponse"));
        return;
    }
    if (!response.payload.isEmpty())
        openRoute(InlineReplyService::parsePayload(response.payload).route);
}

void AppNotificationService::openRoute(const QString &route, bool replace)
{
    // Accepts only paths that start with a slash, and skips the page already open so that a tap
    // does not stack a second copy of it.
    if (!route.startsWith(u'/') || !m_router || m_router->location() == route)
        return;
    if (replace)
        m_router->go(route);
    else
        m_router->push(route);
}

// --- Utilities ------------------------------------------------------------------------------

int AppNotificationService::notificationIdFor(const QString &contentId)
{
    constexpr qint64 kModulus = qint64(1) << 31;
    qint64 h = 0;
    // The remainder at each step keeps h below 2^31, so h × 31 plus a code unit stays far within
    // 64 bits and the result fits a non-negative int. "ab" gives 97, then 97 × 31 + 98 = 3105; an
    // empty id gives 0.
    for (const QChar c : contentId)
        h = (h * 31 + c.unicode()) % kModulus;
    return static_cast<int>(h);
}

QString AppNotificationService::systemPayload(const NotificationContent &content)
{
    Json payload = Json::object();
    // The reader of this text is InlineReplyService::parsePayload(), from which the tap handlers
    // take the route, so the key names must match on both sides.
    payload["route"] = json::toStd(content.route);
    if (content.roomId)
        payload["room_id"] = json::toStd(*content.roomId);
    return json::dumpString(payload);
}

QString AppNotificationService::avatarFolder() { return paths::cacheDir() + QStringLiteral("/notification-avatars"); }

QCoro::Task<std::optional<QString>> AppNotificationService::downloadAvatar(QString url)
{
    if (!url.startsWith(QLatin1String("http")) || !m_session)
        co_return std::nullopt;
    // Images come from the session's own server only, as message images do: another host would
    // learn when this user reads what.
    const std::optional<QString> origin = NotificationLocalStore::scopeOrigin(url);
    // An address whose origin cannot be determined is refused as well.
    if (!origin || origin != NotificationLocalStore::scopeOrigin(m_session->baseUrl)) {
        appLogger().debug(QStringLiteral("AppNotificationService: avatar of another origin left out"));
        co_return std::nullopt;
    }
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const auto client = ClientIdentity::serverClient();
        client->setMaxBodyBytes(kAvatarMaxBytes);
        const HttpResponse response = co_await client->send("GET", QUrl(url), {}, {}, kAvatarTimeoutMs);
        if (!*alive)
            co_return std::nullopt;
        if (response.status < 200 || response.status > 299 || response.body.isEmpty()
            || response.body.size() > kAvatarMaxBytes)
            co_return std::nullopt;
        // Decoded only as a test; the bytes written below are the ones received, and the .jpg
        // ending is used whatever the image format.
        if (QImage::fromData(response.body).isNull())
            co_return std::nullopt;
        const QString folder = avatarFolder();
        if (!QDir().mkpath(folder))
            co_return std::nullopt;
        // Limits the folder to its owner, as the pictures show who writes to this user.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Hashing the address gives a file name of fixed length without special characters; the
        // same address maps to the same file, which a new download replaces.
        const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
        const QString path = folder + QStringLiteral("/notification-avatar-") + QString::fromLatin1(hash)
            + QStringLiteral(".jpg");
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
        // leaves no half image under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
            co_return std::nullopt;
        co_return path;
    } catch (...) {
        // No test of m_alive is needed here, since nothing below touches a member.
        appLogger().debug(QStringLiteral("AppNotificationService: avatar download failed"), currentFailureText());
        co_return std::nullopt;
    }
}

} // namespace pm
