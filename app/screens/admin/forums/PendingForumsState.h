// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ForumRecords.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// What the review queue reaches outside itself; the defaults are the live services.
struct PendingForumsPorts {
    std::function<bool()> isAdmin;
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    std::function<QCoro::Task<QList<ForumReviewRequest>>(qint64, QString)> fetchQueue;
    std::function<QCoro::Task<bool>(qint64, QString, qint64)> approve;
    std::function<QCoro::Task<bool>(qint64, QString, qint64, QString)> reject;
    /// showAdminConfirm: true only when the confirm button was pressed.
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirmLabel, QString icon,
                                    QQmlComponent *content, bool destructive)>
        confirm;
    std::function<void()> refreshCount;
    std::function<void(QString)> notify;
    static PendingForumsPorts live();
};

/// One card of the queue: the request and the decision running for it ("", "approve", "reject").
struct PendingForumRow {
    ForumReviewRequest request;
    QString action;
};

class PendingForumModel : public RecordListModel<PendingForumRow> {
public:
    enum Role { QidRole = Qt::UserRole + 1, CreatorRole, NameRole, IntroductionRole, EditRole, ActionRole };
    explicit PendingForumModel(QObject *parent = nullptr);
};

/// The forum review queue: the requests by queue number, approve, reject with a reason.
class PendingForumsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// "", "unauthorized" or "loadFailed".
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *requests READ requests CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// The reason field of the rejection dialog; emptied whenever a rejection asks anew.
    Q_PROPERTY(QString reasonDraft READ reasonDraft WRITE setReasonDraft NOTIFY reasonDraftChanged)
    Q_PROPERTY(QStringList reasons READ reasons NOTIFY textsChanged)
    /// The content of the rejection dialog.
    Q_PROPERTY(QQmlComponent *reasonComponent READ reasonComponent WRITE setReasonComponent NOTIFY changed)

public:
    explicit PendingForumsState(QObject *parent = nullptr);
    explicit PendingForumsState(PendingForumsPorts ports, QObject *parent = nullptr);
    ~PendingForumsState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool admin() const { return m_ports.isAdmin(); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] ListModelBase *requests() { return &m_model; }
    [[nodiscard]] const PendingForumModel &model() const { return m_model; }
    [[nodiscard]] int count() const { return int(m_requests.size()); }
    [[nodiscard]] QString reasonDraft() const { return m_reasonDraft; }
    void setReasonDraft(const QString &text);
    [[nodiscard]] QStringList reasons() const;
    [[nodiscard]] QQmlComponent *reasonComponent() const { return m_reasonComponent; }
    void setReasonComponent(QQmlComponent *component);
    [[nodiscard]] QString actionOf(qint64 qid) const { return m_actions.value(qid); }

    /// A chip: the reason, or nothing when it is the one chosen already.
    Q_INVOKABLE void pickReason(const QString &reason);
    Q_INVOKABLE void load();
    Q_INVOKABLE void approve(qint64 qid);
    Q_INVOKABLE void reject(qint64 qid);
    Q_INVOKABLE void close();

    QCoro::Task<void> loadNow();
    QCoro::Task<void> approveNow(qint64 qid);
    QCoro::Task<void> rejectNow(qint64 qid);

signals:
    void changed();
    void textsChanged();
    void reasonDraftChanged();

private:
    /// Awaits one decision of a marked card; the messages, the reload and the count after it.
    QCoro::Task<void> decide(qint64 qid, QCoro::Task<bool> call, QString done, QString failed, const char *logName);
    void showRows();
    void mark(qint64 qid, const QString &action);
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] std::optional<ForumReviewRequest> request(qint64 qid) const;

    PendingForumsPorts m_ports;
    PendingForumModel m_model;
    QList<ForumReviewRequest> m_requests;
    QHash<qint64, QString> m_actions;
    bool m_loading = true;
    QString m_error;
    QString m_reasonDraft;
    QPointer<QQmlComponent> m_reasonComponent;
    bool m_closed = false;
};

} // namespace pm
