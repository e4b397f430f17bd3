// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketViewData.h"
#include "services/tickets/TicketRecords.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

class Timer;

/// What the staff queue is filtered by: each part set or none.
struct TicketFilter {
    std::optional<TicketType> type;
    std::optional<TicketPriority> priority;
    std::optional<qint64> creatorUid;
    std::optional<QString> creatorQuery; // the name or UID text the uid was resolved from

    struct Changes {
        std::optional<TicketType> type = std::nullopt;
        std::optional<TicketPriority> priority = std::nullopt;
        std::optional<qint64> creatorUid = std::nullopt;
        std::optional<QString> creatorQuery = std::nullopt;
        bool clearType = false;
        bool clearPriority = false;
        bool clearCreator = false; // both creator members
    };
    /// A copy with the given values; a clear flag wins over a value given with it.
    [[nodiscard]] TicketFilter copyWith(const Changes &changes) const;
    [[nodiscard]] int activeParts() const { return int(bool(type)) + int(bool(priority)) + int(bool(creatorUid)); }
    [[nodiscard]] QVariantMap toVariant() const;
    [[nodiscard]] static TicketFilter fromVariant(const QVariantMap &map);
    bool operator==(const TicketFilter &) const = default;
};

/// The ticket list: the user's own tickets, or (for staff) the queue with its scope, sort and
/// filter. Reloads quietly every 60 s and when the ticket counters change.
class TicketListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The route asked for the staff queue ("/admin/tickets").
    Q_PROPERTY(bool adminView READ adminView WRITE setAdminView NOTIFY modeChanged)
    /// Staff controls show: the route asked for them and the signed-in user's own role allows them.
    Q_PROPERTY(bool staffMode READ staffMode NOTIFY modeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// The last load got no list: the failure shows with Retry in place of the list.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool allTickets READ allTickets NOTIFY changed)
    Q_PROPERTY(QString sort READ sort NOTIFY changed)
    Q_PROPERTY(QVariantMap filter READ filterVariant NOTIFY changed)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *tickets READ tickets CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// Bumped when a fetched name arrives: bindings of displayName() read it.
    Q_PROPERTY(int namesRevision READ namesRevision NOTIFY namesChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kRefreshIntervalMs = 60'000;
    static inline const QString kFeedbackHost = QStringLiteral("github.com");

    explicit TicketListState(QObject *parent = nullptr);
    ~TicketListState() override;

    [[nodiscard]] bool adminView() const { return m_adminView; }
    void setAdminView(bool adminView);
    [[nodiscard]] bool staffMode() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool allTickets() const { return m_allTickets; }
    [[nodiscard]] QString sort() const { return m_sort; }
    [[nodiscard]] const TicketFilter &filter() const { return m_filter; }
    [[nodiscard]] QVariantMap filterVariant() const { return m_filter.toVariant(); }
    [[nodiscard]] int filterCount() const { return m_filter.activeParts(); }
    [[nodiscard]] ListModelBase *tickets() { return &m_tickets; }
    [[nodiscard]] const QList<Ticket> &ticketRows() const { return m_tickets.rows(); }
    [[nodiscard]] int count() const { return int(m_tickets.rowCount()); }
    [[nodiscard]] int namesRevision() const { return m_namesRevision; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QVariantMap texts() const;

    /// Starts the first load, the 60 s timer and listening to the counters (the view calls it
    /// once its mode is set).
    Q_INVOKABLE void start();
    Q_INVOKABLE void load(bool silent = false);
    Q_INVOKABLE void setAllTickets(bool all);
    Q_INVOKABLE void setSort(const QString &sort);
    /// The filter sheet closed with a filter.
    Q_INVOKABLE void applyFilter(const QVariantMap &filter);
    /// The form closed: a ticket id reloads the list quietly.
    Q_INVOKABLE void ticketCreated(const QVariant &ticketId);
    /// Where a card leads and what it hands over; remembers the list for the way back.
    Q_INVOKABLE QString ticketLocation(int row) const;
    Q_INVOKABLE QVariant ticketExtra(int row);
    Q_INVOKABLE QString displayName(qint64 uid, const QVariant &givenName) const;

    QCoro::Task<void> loadNow(bool silent);
    QCoro::Task<void> loadNames(QList<Ticket> tickets);
    /// The 60 s tick and the counters' notice: a quiet reload unless a full one runs.
    void quietRefresh();

signals:
    void changed();
    void modeChanged();
    void namesChanged();
    void textsChanged();

private:
    [[nodiscard]] QString text(const char *key) const;

    bool m_adminView = false;
    bool m_started = false;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_allTickets = false;
    QString m_sort = QStringLiteral("priority");
    TicketFilter m_filter;
    TicketListModel m_tickets;
    QHash<qint64, QString> m_names;
    int m_namesRevision = 0;
    Timer *m_refreshTimer;
};

} // namespace pm
