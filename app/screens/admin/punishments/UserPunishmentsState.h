// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/admin/AdminAccountsApi.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// What the punishments sheet reaches outside itself; the defaults are the live services.
struct UserPunishmentsPorts {
    // Asked again on each staff() read and before each request, so the answer is never cached
    // here.
    std::function<bool()> isStaff;
    // Empty when there are no credentials to sign with; the coroutines then return without
    // sending. The pair supplies the first two arguments of each api call.
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    // Receives text already in the current language, not a key.
    std::function<void(QString)> notify;
    static UserPunishmentsPorts live();
};

class PunishmentListModel : public RecordListModel<api::Punishment> {
public:
    // Starts above Qt::UserRole so that the values do not collide with Qt's built-in roles. The
    // constructor ties each one to its QML name.
    enum Role { IdRole = Qt::UserRole + 1, KindRole, TitleRole, ReasonRole, ActiveRole };
    explicit PunishmentListModel(std::function<QString(const api::Punishment &)> title, QObject *parent = nullptr);
};

/// The expiry of a punishment: "Permanent" (in the language given) or the local year-month-day.
[[nodiscard]] QString punishmentExpiryText(const std::optional<QDateTime> &expiresAt, const QString &permanent);

/// The punishments of one account: the list, the form that adds one, and revoke.
class UserPunishmentsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    /// The punished account (a number in QML, whose numbers hold any uid exactly).
    Q_PROPERTY(double uid READ uidNumber WRITE setUidNumber NOTIFY changed)
    Q_PROPERTY(bool staff READ staff NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// "" or "loadFailed".
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *punishments READ punishments CONSTANT)
    /// "warn", "mute" or "ban".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    /// Seconds; -1 is permanent.
    Q_PROPERTY(qint64 duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)

public:
    explicit UserPunishmentsState(QObject *parent = nullptr);
    // Takes the ports by value and moves them in; the other constructor delegates here with
    // live().
    explicit UserPunishmentsState(UserPunishmentsPorts ports, QObject *parent = nullptr);
    ~UserPunishmentsState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] qint64 uid() const { return m_uid; }
    void setUid(qint64 uid);
    [[nodiscard]] double uidNumber() const { return double(m_uid); }
    void setUidNumber(double uid) { setUid(qint64(uid)); }
    [[nodiscard]] bool staff() const { return m_ports.isStaff(); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] ListModelBase *punishments() { return &m_model; }
    [[nodiscard]] const PunishmentListModel &model() const { return m_model; }
    [[nodiscard]] QString kind() const { return api::punishmentKindWire(m_kind); }
    void setKind(const QString &kind);
    [[nodiscard]] qint64 duration() const { return m_duration.value_or(-1); }
    void setDuration(qint64 seconds);
    [[nodiscard]] QString reason() const { return m_reason; }
    void setReason(const QString &text);

    Q_INVOKABLE void load();
    Q_INVOKABLE void add();
    Q_INVOKABLE void revoke(qint64 id);
    Q_INVOKABLE void close();

    // The awaitable forms of load(), add() and revoke(), for callers that need to know when the
    // work has ended. The invokable forms return at once.
    QCoro::Task<void> loadNow();
    QCoro::Task<void> addNow();
    QCoro::Task<void> revokeNow(qint64 id);

signals:
    void changed();
    void textsChanged();
    // Separate from changed(), so an edit of the reason does not make QML read the other
    // properties again.
    void reasonChanged();

private:
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] QString title(const api::Punishment &p) const;

    UserPunishmentsPorts m_ports;
    PunishmentListModel m_model;
    // Negative means no account chosen, and loadNow() and addNow() then do nothing. Zero passes
    // their checks.
    qint64 m_uid = -1;
    api::PunishmentKind m_kind = api::PunishmentKind::warn;
    // In seconds: 7 × 86400 = 604800, so a new form starts at seven days. An empty value means
    // permanent.
    std::optional<qint64> m_duration = 604800;
    QString m_reason;
    // True until the first answer arrives, whether it succeeds or fails. Later reloads do not
    // raise it again, so the existing rows stay in view meanwhile.
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    // Set by close() and the destructor and never reset, so results that arrive later are dropped.
    bool m_closed = false;
};

} // namespace pm
