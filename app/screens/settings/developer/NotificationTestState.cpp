// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationTestState.h"

#include "DebugTexts.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/notifications/AppNotificationService.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QPointer>

namespace pm {

// Feeds a test page that raises sample notifications, either inside the app or through the system.
// A fixed table becomes rows in the current language, then rebuild() asks the notification service
// which of the two ways each row may use and hands the list to the model. A language or settings
// change runs the same rebuild. Both triggers read the model, so they act on the flags and content
// of the last build.
QList<DebugNotificationSample> debugNotificationSamples()
{
    // The title is a key for debugText(), not the text shown, while the icon is already the
    // finished glyph.
    struct Row {
        const char *title;
        QString icon;
        const char *route;
        const char *kind;
    };
    const Row rows[] = {
        {"samplePrivate", icons::glyph(icons::chat), "/chat/U10001", "message.private"},
        {"sampleGroup", icons::glyph(icons::group), "/chat/G10001", "message.group"},
        {"sampleAnnouncement", icons::glyph(icons::campaign), "/announcement", "announcement.created"},
        {"sampleForum", icons::glyph(icons::forum), "/forum", "forum.post.mentioned"},
        {"sampleInvitation", icons::glyph(icons::personAdd), "/account", "friend.request"},
        {"sampleGeneral", icons::glyph(icons::notifications), "/account", "notification.general"},
    };
    const QString body = debugText("testBody");
    // Taken once per build, so the six ids share it and differ by their kind. With a stamp of 5000
    // the first id is "message.private:5000", and a build with another stamp gives that kind
    // another id.
    const QString stamp = QString::number(nowUs());
    QList<DebugNotificationSample> out;
    for (const Row &r : rows) {
        DebugNotificationSample s;
        s.title = debugText(r.title);
        s.icon = r.icon;
        s.route = QString::fromLatin1(r.route);
        s.kind = QString::fromLatin1(r.kind);
        s.content.id = s.kind + u':' + stamp;
        s.content.title = s.title;
        s.content.body = body;
        s.content.subtitle = s.kind;
        s.content.route = s.route;
        s.content.kind = s.kind;
        out << s;
    }
    return out;
}

// The function after the roles returns the kind, which differs in each sample and stays the same
// over rebuilds, unlike the content id.
NotificationSampleModel::NotificationSampleModel(QObject *parent)
    : RecordListModel<DebugNotificationSample>(
        {
            {TitleRole, "title", [](const DebugNotificationSample &s) { return QVariant(s.title); }},
            {IconRole, "glyph", [](const DebugNotificationSample &s) { return QVariant(s.icon); }},
            {KindRole, "kind", [](const DebugNotificationSample &s) { return QVariant(s.kind); }},
            {RouteRole, "route", [](const DebugNotificationSample &s) { return QVariant(s.route); }},
            {InAppEnabledRole, "inAppEnabled",
             [](const DebugNotificationSample &s) { return QVariant(s.inAppEnabled); }},
            {SystemEnabledRole, "systemEnabled",
             [](const DebugNotificationSample &s) { return QVariant(s.systemEnabled); }},
        },
        [](const DebugNotificationSample &s) { return s.kind; }, parent)
{}

NotificationTestState::NotificationTestState(QObject *parent) : QObject(parent), m_samples(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    // The page follows the settings while it is shown; the state lives only as long.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this] { rebuild(); });
    rebuild();
}

QVariantMap NotificationTestState::texts() const { return debugTexts(); }

void NotificationTestState::rebuild()
{
    AppNotificationService &service = AppNotificationService::instance();
    QList<DebugNotificationSample> rows = debugNotificationSamples();
    for (DebugNotificationSample &s : rows) {
        // Both questions are put with the row's own content, the same one its buttons raise later.
        s.inAppEnabled = service.canShowInApp(s.content);
        s.systemEnabled = service.canShowSystem(s.content);
    }
    m_samples.setRows(rows);
}

void NotificationTestState::triggerInApp(int row)
{
    // The range is tested first: with six rows, -1 and 6 return before at() is reached. A disabled
    // row is ignored too.
    if (row < 0 || row >= m_samples.count() || !m_samples.at(row).inAppEnabled)
        return;
    AppNotificationService::instance().previewInApp(m_samples.at(row).content);
}

void NotificationTestState::triggerSystem(int row)
{
    if (row < 0 || row >= m_samples.count() || !m_samples.at(row).systemEnabled)
        return;
    // The coroutine takes the content by value, so a rebuild while it waits cannot change what is
    // sent.
    runDetached(sendTestSystemNotification(m_samples.at(row).content),
                QStringLiteral("NotificationTestPage.sendTestSystemNotification"));
}

QCoro::Task<void> NotificationTestState::sendTestSystemNotification(NotificationContent content)
{
    QPointer<NotificationTestState> self(this);
    const bool shown = co_await AppNotificationService::instance().showIfAllowed(std::move(content));
    // The page may be closed during the wait, and then a refusal is not reported. No member is
    // touched after the wait.
    if (!shown && self)
        SnackbarService::instance().show(debugText("systemFailed"), SnackbarService::Info);
}

} // namespace pm
