// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ForumSigner.h"
#include "core/Service.h"
#include "models/ForumRecords.h"
#include "services/api/session/SessionScoped.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class Timer;

/// What the review count asks of the rest of the app; the defaults are the live services.
struct ForumPendingPorts {
    /// The signed-in profile is an admin or root.
    std::function<bool()> isAdmin;
    /// The signed-in uid and credential; none while no one is signed in.
    std::function<std::optional<ForumSigner>()> signer;
    std::function<QCoro::Task<QList<ForumReviewRequest>>(qint64 uid, QString password)> fetchQueue;
};

/// For a signed-in admin, the number of forum requests waiting for review: refreshed 3 s after
/// the last "forum.review.pending" notification while the inbox is fed by the socket, and every
/// 300 s while it is not. Does nothing for other users (the count stays 0).
class ForumPendingService : public QObject, public Service<ForumPendingService>, public SessionScoped {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    friend class Service<ForumPendingService>;
    ForumPendingService();

public:
    ~ForumPendingService() override;
    static ForumPendingService *create(QQmlEngine *, QJSEngine *);

    static constexpr qint64 kPollIntervalMs = 300'000;
    static constexpr qint64 kDebounceMs = 3'000;
    static inline const QString kLoadFailed = QStringLiteral("loadFailed");
    static inline const QString kReviewEvent = QStringLiteral("forum.review.pending");

    [[nodiscard]] QString name() const override { return QStringLiteral("ForumPendingService"); }
    void attach(const SessionContext &) override { start(); }
    void detach() override { stop(); }

    void setPortsForTests(ForumPendingPorts ports);

    void start();
    void stop();
    /// Counts the queue again; the pending-forums page calls it after a decision.
    QCoro::Task<void> refresh();
    Q_INVOKABLE void refreshLater();

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] QString errorText() const { return m_error.value_or(QString()); }
    [[nodiscard]] bool isListening() const { return static_cast<bool>(m_listener); }
    [[nodiscard]] bool isPolling() const;
    [[nodiscard]] bool isDebouncing() const;

signals:
    /// After every change of the count, the loading flag or the error.
    void changed();

private:
    void updatePolling();
    void onNotificationsChanged();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ForumPendingPorts m_ports;
    int m_count = 0;
    bool m_loading = false;
    std::optional<QString> m_error;
    QMetaObject::Connection m_listener;
    Timer *m_pollTimer;
    Timer *m_debounceTimer;
};

} // namespace pm
