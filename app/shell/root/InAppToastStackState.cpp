// SPDX-License-Identifier: GPL-3.0-or-later
#include "InAppToastStackState.h"

#include "services/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace pm::root {

namespace {

// Mirrors the notification service's toast queue into two row models, one keyed by content id and
// one by position, and decides which layout the toast layer takes. A queue change arrives through
// toastsChanged and rebuilds both models before `changed` goes out, while width and settings
// changes touch only the layout. Gestures never edit the rows here: they call the service, and the
// rows change only in reload().
QVariant optionalText(const std::optional<QString> &text) { return text.value_or(QString()); }

} // namespace

InAppToastModel::InAppToastModel(bool keyed, QObject *parent)
    : RecordListModel(
        {
            {ContentIdRole, "contentId", [](const InAppToast &t) { return QVariant(t.content.id); }},
            {TitleRole, "title", [](const InAppToast &t) { return QVariant(t.content.title); }},
            {BodyRole, "body", [](const InAppToast &t) { return QVariant(t.content.body); }},
            {SubtitleRole, "subtitle", [](const InAppToast &t) { return optionalText(t.content.subtitle); }},
            {AvatarUrlRole, "avatarUrl", [](const InAppToast &t) { return optionalText(t.content.avatarUrl); }},
            {RouteRole, "route", [](const InAppToast &t) { return QVariant(t.content.route); }},
            {LifetimeRole, "lifetime", [](const InAppToast &t) { return QVariant(t.lifetimeMs); }},
            {DismissedRole, "dismissed", [](const InAppToast &t) { return QVariant(t.dismissed); }},
            {PositionRole, "position", [](const InAppToast &t) { return QVariant(t.position); }},
        },
        keyed ? KeyOf([](const InAppToast &t) { return t.content.id; }) : KeyOf(), parent)
{}

InAppToastStackState::InAppToastStackState(QObject *parent) : QObject(parent)
{
    connect(&AppNotificationService::instance(), &AppNotificationService::toastsChanged, this,
            &InAppToastStackState::reload);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::layoutMode.key || key == settings::wideScreenThreshold.key)
            emit layoutChanged();
    });
    // Toasts queued before this object existed have already sent their signal, so the first build
    // is made by hand.
    reload();
}

void InAppToastStackState::reload()
{
    // A view may change the queue while the rows change (an exit that ends at once removes its
    // toast): that change waits for this build to end and then builds again.
    if (m_reloading) {
        // A nested call only leaves this mark; the outer call rebuilds and emits `changed` once
        // for both.
        m_reloadAgain = true;
        return;
    }
    m_reloading = true;
    do {
        // Cleared before the queue is copied: a change during setRows sets it again, and clearing
        // it later would lose that change.
        m_reloadAgain = false;
        // A fixed copy of the queue: what changes during this build waits for the next.
        const QList<InAppToast> queue = AppNotificationService::instance().toasts();
        m_toasts.setRows(queue);
        m_positions.setRows(queue);
    } while (m_reloadAgain);
    m_reloading = false;
    emit changed();
}

void InAppToastStackState::setWindowWidth(qreal width)
{
    // qFuzzyCompare is relative, so close to 0 even a tiny difference would count as a change;
    // adding 1 to both sides avoids that.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    // wide() reads m_windowWidth, so the old answer has to be taken before the assignment. With a
    // threshold of 800, going from 790 to 810 emits.
    const bool wasWide = wide();
    m_windowWidth = width;
    if (wasWide != wide())
        emit layoutChanged();
}

bool InAppToastStackState::wide() const
{
    const SettingsStore &settingsStore = SettingsStore::instance();
    const QString mode = settingsStore.get(settings::layoutMode);
    if (mode == QLatin1String("forceWide"))
        return true;
    if (mode == QLatin1String("forceNarrow"))
        return false;
    // A stored 200 counts as 400, and 5000 as 1200. A width equal to the threshold is already
    // wide.
    const qint64 threshold = std::clamp<qint64>(settingsStore.get(settings::wideScreenThreshold), 400, 1200);
    return m_windowWidth >= static_cast<qreal>(threshold);
}

// Without the check an empty queue would give (0 − 1) × 20 + 130 = 110.
qreal InAppToastStackState::narrowHeightFor(int n) { return n <= 0 ? 0 : (n - 1) * kNarrowStep + kNarrowBaseHeight; }

void InAppToastStackState::dismiss(const QString &contentId)
{
    AppNotificationService::instance().dismissToast(contentId);
}

void InAppToastStackState::tap(const QString &contentId)
{
    AppNotificationService &service = AppNotificationService::instance();
    QString route;
    // The route is read before the dismissal, while the toast is still in the queue to be found.
    for (const InAppToast &t : service.toasts()) {
        if (t.content.id == contentId) {
            route = t.content.route;
            break;
        }
    }
    service.dismissToast(contentId);
    service.openRoute(route, true);
}

bool InAppToastStackState::flingDismisses(qreal velocityX, qreal velocityY, bool wide)
{
    constexpr qreal kFlingSpeed = 100;
    // Upwards is negative y. A velocity of (-300, -150) dismisses in the narrow stack but not in
    // the wide column; exactly 100 is too slow.
    return velocityX > kFlingSpeed || (!wide && velocityY < -kFlingSpeed);
}

void InAppToastStackState::remove(const QString &contentId)
{
    AppNotificationService::instance().removeToast(contentId);
}

} // namespace pm::root
