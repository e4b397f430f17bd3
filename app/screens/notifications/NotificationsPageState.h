// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ServerNotification.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

/// One card of the notifications page: the entry and what the card shows of it.
struct NotificationRow {
    ServerNotification entry;
    QString timeLabel;
    QString categoryLabel;
    QString accent;
    QString icon;
    bool operator==(const NotificationRow &) const = default;
};

/// Cards keyed "notification-<id>" (the dedupe key for entries the server gave no id): key, nid,
/// title, content, timeLabel, unread, locked, categoryLabel, accent, icon.
class NotificationRows : public RecordListModel<NotificationRow> {
public:
    explicit NotificationRows(QObject *parent = nullptr);
};

/// What the body of the page shows: "loading" while the inbox loads with nothing to show, the
/// list or "empty" while it has no error or has entries, else "error".
[[nodiscard]] QString notificationsBody(bool loading, bool failed, bool empty);

/// "/notifications": a view over the notification inbox with five filters, mark-all-read, paging
/// of older entries, deletion and opening what an entry points to. It never speaks to the server
/// itself; it follows the inbox's change notice.
class NotificationsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedFilter READ selectedFilter WRITE selectFilter NOTIFY changed)
    Q_PROPERTY(bool markingAll READ markingAll NOTIFY changed)
    Q_PROPERTY(bool showMarkAll READ showMarkAll NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    enum Filter { All, System, Forum, Friend, Group };
    Q_ENUM(Filter)
    static constexpr double kLoadOlderWithinPx = 320;

    explicit NotificationsPageState(QObject *parent = nullptr);
    ~NotificationsPageState() override;

    [[nodiscard]] int selectedFilter() const { return m_filter; }
    void selectFilter(int filter);
    [[nodiscard]] bool markingAll() const { return m_markingAll; }
    /// The selected list holds an unread entry.
    [[nodiscard]] bool showMarkAll() const;
    /// "<total> notifications · <unread> unread" of the whole inbox; empty for an empty inbox.
    [[nodiscard]] QString summary() const;
    /// One {label, count, selected} per filter, in order.
    [[nodiscard]] QVariantList chips() const;
    /// "loading", "empty", "list" or "error".
    [[nodiscard]] QString body() const;
    [[nodiscard]] bool loadingOlder() const;
    [[nodiscard]] bool hasMore() const;
    [[nodiscard]] NotificationRows *rows() { return &m_rows; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QList<ServerNotification> listOf(Filter filter) const;

    /// The page was shown: the first fetch.
    Q_INVOKABLE void start();
    /// The app bar's refresh: an ordinary fetch.
    Q_INVOKABLE void refresh();
    /// The error view's retry: the full reload.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void markAllRead();
    /// The list scrolled: within 320 px of a list that scrolls at all, the next older page.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    /// A tap on a card: marks it read; openRoute follows unless it points nowhere or to "/account".
    Q_INVOKABLE void open(int row);
    /// Deletes the entry of a row; deleteAnswered(key, removed) tells the swipe whether it goes.
    Q_INVOKABLE void remove(int row);
    /// The row of a card key now; -1 when it is gone (the list may have moved under a sheet).
    Q_INVOKABLE int rowOf(const QString &key) const;

    QCoro::Task<void> runMarkAllRead();
    QCoro::Task<bool> runDelete(ServerNotification entry);

signals:
    void changed();
    void textsChanged();
    void openRoute(const QString &route);
    void deleteAnswered(const QString &key, bool removed);

private:
    void rebuild();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_filter = All;
    bool m_markingAll = false;
    NotificationRows m_rows;
};

} // namespace pm
