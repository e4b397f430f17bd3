// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ServerNotification.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The glyph of a forum notification by its event: mention, approval, rejection or removal,
/// waiting, else the forum icon (the first that the event contains).
[[nodiscard]] QString forumNotificationIcon(const QString &event);
/// Where tapping the entry leads: the review page for "forum.review.pending", the forum for a
/// deleted post, else the post, the forum or the forum home by what meta.fid and meta.pid give.
[[nodiscard]] QString forumNotificationTarget(const ServerNotification &entry);

struct ForumNotificationRow {
    QString key;
    QString title;
    QString content;
    QString icon;
    QString target;
    bool operator==(const ForumNotificationRow &) const = default;
};

class ForumNotificationListModel : public RecordListModel<ForumNotificationRow> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, ContentRole, IconRole, TargetRole };
    explicit ForumNotificationListModel(QObject *parent = nullptr);
};

/// The forum bell and its sheet: the unread forum count and the forum entries of the inbox,
/// in inbox order, rebuilt whenever the inbox changes.
class ForumNotificationsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(pm::ListModelBase *entries READ entries CONSTANT)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit ForumNotificationsState(QObject *parent = nullptr);

    [[nodiscard]] int unreadCount() const { return m_unread; }
    [[nodiscard]] ListModelBase *entries() { return &m_entries; }
    [[nodiscard]] const ForumNotificationListModel &rows() const { return m_entries; }
    [[nodiscard]] router::AppRouter *router() const;
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QVariantMap texts() const;

    /// The bell's press: the forum entries marked read, without waiting.
    Q_INVOKABLE void markAllRead();
    /// A tap on an entry: the sheet closes, and the target opens unless it is where the app is.
    Q_INVOKABLE void open(int row);

signals:
    void unreadCountChanged();
    void routerChanged();
    void textsChanged();
    void closeRequested();

private:
    void rebuild();

    ForumNotificationListModel m_entries;
    QPointer<router::AppRouter> m_router;
    int m_unread = 0;
};

} // namespace pm
