// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumNotificationsState.h"

#include "ForumTexts.h"
#include "core/Detached.h"
#include "models/RecordReaders.h"
#include "services/l10n/L10n.h"
#include "services/notifications/NotificationService.h"
#include "shell/router/AppRouter.h"
#include "shell/theme/IconNames.h"

namespace pm {

namespace {

// Turns the forum entries of the notification inbox into list rows, each with an icon and a route
// worked out from its event and metadata, and mirrors the unread count. A change in the inbox
// rebuilds all rows through rebuild(), which also runs once at construction. Opening a row uses
// the route stored in it, so tapping parses no metadata. Ids are read leniently: metadata that is
// no object, a missing key or a non-numeric value gives no id, and the route falls back to a
// broader page.
std::optional<qint64> metaId(const ServerNotification &entry, std::string_view key)
{
    if (!entry.meta.is_object())
        return std::nullopt;
    const Json *value = rec::get(entry.meta, key);
    // A number stored as text counts as missing, so "12" yields no id.
    if (!value || !value->is_number())
        return std::nullopt;
    return parseLooseInt(*value);
}

} // namespace

// The match is by substring and case-sensitive, and the order of the tests decides: an event
// containing both "approved" and "deleted" gets the check mark.
QString forumNotificationIcon(const QString &event)
{
    if (event.contains(QLatin1String("mentioned")))
        return icons::glyph(icons::alternateEmail);
    if (event.contains(QLatin1String("approved")))
        return icons::glyph(icons::checkCircle);
    if (event.contains(QLatin1String("rejected")) || event.contains(QLatin1String("deleted")))
        return icons::glyph(icons::cancel);
    if (event.contains(QLatin1String("pending")))
        return icons::glyph(icons::hourglassEmpty);
    return icons::glyph(icons::forum);
}

// With fid 7 and pid 12 the result is /forum/7/post/12, or /forum/7 if the event says the post was
// deleted. Without a fid the pid is useless, and the forum home is returned.
QString forumNotificationTarget(const ServerNotification &entry)
{
    if (entry.event == QLatin1String("forum.review.pending"))
        return QStringLiteral("/admin/pending-forums");
    const std::optional<qint64> fid = metaId(entry, "fid");
    const std::optional<qint64> pid = metaId(entry, "pid");
    if (!fid)
        return QStringLiteral("/forum");
    if (entry.event == QLatin1String("forum.post.deleted") || !pid)
        return QStringLiteral("/forum/%1").arg(*fid);
    return QStringLiteral("/forum/%1/post/%2").arg(*fid).arg(*pid);
}

// The strings are the role names a delegate binds to; note that the icon field is published as
// "glyph". The last function supplies the row's identity, which is why rebuild() makes keys
// distinct.
ForumNotificationListModel::ForumNotificationListModel(QObject *parent)
    : RecordListModel(
        {{KeyRole, "key", [](const ForumNotificationRow &r) { return QVariant(r.key); }},
         {TitleRole, "title", [](const ForumNotificationRow &r) { return QVariant(r.title); }},
         {ContentRole, "content", [](const ForumNotificationRow &r) { return QVariant(r.content); }},
         {IconRole, "glyph", [](const ForumNotificationRow &r) { return QVariant(r.icon); }},
         {TargetRole, "target", [](const ForumNotificationRow &r) { return QVariant(r.target); }}},
        [](const ForumNotificationRow &r) { return r.key; }, parent)
{}

ForumNotificationsState::ForumNotificationsState(QObject *parent) : QObject(parent), m_entries(this)
{
    connect(&NotificationService::instance(), &NotificationService::changed, this, &ForumNotificationsState::rebuild);
    // Rows take title and content from the entries as they are, so a language switch refreshes the
    // texts without a rebuild.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumNotificationsState::textsChanged);
    rebuild();
}

router::AppRouter *ForumNotificationsState::router() const { return m_router; }

void ForumNotificationsState::setRouter(router::AppRouter *router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

QVariantMap ForumNotificationsState::texts() const { return L10n::instance().texts(forum::viewTexts()); }

void ForumNotificationsState::rebuild()
{
    const NotificationService &inbox = NotificationService::instance();
    QList<ForumNotificationRow> rows;
    QSet<QString> seen;
    for (const ServerNotification &entry : inbox.forumNotifications()) {
        // Three entries with the key "a" become "a", "a+" and "a++", in inbox order.
        QString key = entry.dedupeKey();
        // Rows need distinct keys; two entries alike in every keyed member stay two rows.
        while (seen.contains(key))
            key += QLatin1Char('+');
        seen.insert(key);
        rows.append(
            {key, entry.title, entry.content, forumNotificationIcon(entry.event), forumNotificationTarget(entry)});
    }
    // Rows are replaced before the count is announced, so a handler of unreadCountChanged()
    // already sees the new list.
    m_entries.setRows(rows);
    const int unread = int(inbox.unreadForumCount());
    if (unread != m_unread) {
        m_unread = unread;
        emit unreadCountChanged();
    }
}

// The count is not touched here; it moves when the inbox reports a change and rebuild() runs.
void ForumNotificationsState::markAllRead()
{
    runDetached(NotificationService::instance().markForumNotificationsRead(),
                QStringLiteral("ForumNotificationsButton.markRead"));
}

void ForumNotificationsState::open(int row)
{
    if (row < 0 || row >= m_entries.rowCount())
        return;
    // Copied before the signal, because a handler may replace the rows or destroy this object. The
    // pointer check after the signal covers the second case.
    const QString target = m_entries.at(row).target;
    QPointer self(this);
    emit closeRequested();
    if (self && m_router && m_router->location() != target)
        m_router->push(target);
}

} // namespace pm
