// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TicketAttachments.h"
#include "TicketViewData.h"
#include "services/tickets/TicketApi.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace pm {

class Timer;

/// The statuses a ticket may move to, in menu order; none from resolved or rejected.
[[nodiscard]] QList<TicketStatus> nextTicketStatuses(TicketStatus status);

/// One ticket with its conversation: the creator reads and replies; staff also assign it, set
/// its priority and move its status. Reloads quietly every 60 s while the user is idle and when
/// the ticket counters change.
class TicketDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The page's arguments: the ticket id, the list's copy of the ticket (shown at once), and
    /// whether the staff queue opened it.
    Q_PROPERTY(QVariantMap args WRITE setArgs READ args NOTIFY argsChanged)
    /// Staff controls show: the queue opened the page and the user's own role allows them.
    Q_PROPERTY(bool adminMode READ adminMode NOTIFY changed)
    Q_PROPERTY(QVariantMap ticket READ ticketVariant NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *replies READ replies CONSTANT)
    Q_PROPERTY(int replyCount READ replyCount NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList nextStatuses READ nextStatuses NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString replyText READ replyText WRITE setReplyText NOTIFY replyTextChanged)
    Q_PROPERTY(QString replyHint READ replyHint NOTIFY changed)
    Q_PROPERTY(pm::TicketAttachments *attachments READ attachments CONSTANT)
    Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)
    Q_PROPERTY(QString myAvatar READ myAvatar NOTIFY changed)
    Q_PROPERTY(bool canAssignToMe READ canAssignToMe NOTIFY changed)
    Q_PROPERTY(int namesRevision READ namesRevision NOTIFY namesChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kIdleRefreshMs = 60'000;

    explicit TicketDetailState(QObject *parent = nullptr);
    ~TicketDetailState() override;

    void setArgs(const QVariantMap &args);
    [[nodiscard]] QVariantMap args() const { return m_args; }
    [[nodiscard]] bool adminMode() const;
    [[nodiscard]] const Ticket &ticket() const { return m_ticket; }
    [[nodiscard]] QVariantMap ticketVariant() const { return ticketToVariant(m_ticket); }
    [[nodiscard]] ListModelBase *replies() { return &m_replies; }
    [[nodiscard]] int replyCount() const { return int(m_ticket.messages.size()); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QVariantList nextStatuses() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString replyText() const { return m_replyText; }
    void setReplyText(const QString &text);
    [[nodiscard]] QString replyHint() const;
    [[nodiscard]] TicketAttachments *attachments() { return m_attachments; }
    [[nodiscard]] QString createdText() const;
    [[nodiscard]] QString targetLabel() const;
    [[nodiscard]] QString myAvatar() const;
    [[nodiscard]] bool canAssignToMe() const;
    [[nodiscard]] int namesRevision() const { return m_namesRevision; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool idleRefreshAllowed() const;

    /// The page opened: the first quiet load, the idle timer and the counters' notices.
    Q_INVOKABLE void start();
    Q_INVOKABLE void load(bool silent = false);
    Q_INVOKABLE void sendReply();
    Q_INVOKABLE void setStatus(const QString &wire);
    Q_INVOKABLE void assignToMe();
    Q_INVOKABLE void clearAssignee();
    Q_INVOKABLE void setPriority(const QString &wire);
    Q_INVOKABLE QString displayName(qint64 uid, const QVariant &givenName) const;
    Q_INVOKABLE QString avatarFor(qint64 uid) const;

    QCoro::Task<void> loadNow(bool silent);
    QCoro::Task<void> loadNames();
    QCoro::Task<void> sendReplyNow();
    QCoro::Task<void> setStatusNow(TicketStatus status);
    QCoro::Task<void> setMetaNow(api::TicketMetaChange change);

signals:
    void argsChanged();
    void changed();
    void replyTextChanged();
    void namesChanged();
    void textsChanged();
    /// The replies grew: the view scrolls to the end after its next frame.
    void scrollToEndRequested();

private:
    using Change = std::function<QCoro::Task<std::optional<QString>>(const api::TicketSigner &who)>;
    /// A change under busy: false when it was not made (signed out, busy, refused: its error text
    /// shown) or the page went meanwhile.
    QCoro::Task<bool> change(Change call);
    void showTicket(Ticket ticket);
    void idleTick();

    QVariantMap m_args;
    qint64 m_ticketId = 0;
    bool m_adminFlag = false;
    bool m_started = false;
    Ticket m_ticket;
    TicketMessageModel m_replies;
    int m_seenReplies = 0;
    bool m_busy = false;
    QString m_replyText;
    QHash<qint64, QString> m_names;
    QHash<qint64, QString> m_avatars;
    int m_namesRevision = 0;
    TicketAttachments *m_attachments;
    Timer *m_idleTimer;
};

} // namespace pm
