// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/Service.h"
#include "services/l10n/LocalizedText.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <span>

namespace pm {

/// Tells the user that the API server stopped answering and when it is back. The API client
/// reports every completed request (reportSuccess) and every network failure (startProbe with
/// its reachability check); one probe runs at a time and none repeats by itself.
class ServerConnectionBanner : public QObject, public Service<ServerConnectionBanner> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    friend class Service<ServerConnectionBanner>;
    ServerConnectionBanner();

public:
    enum class Phase { Hidden, Connecting, Disconnected, Connected };
    Q_ENUM(Phase)

    /// The reachability check: true when the server answered.
    using RetryAction = std::function<QCoro::Task<bool>()>;

    static constexpr qint64 kSuccessDisplayMs = 2000;

    static ServerConnectionBanner *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool probing() const { return m_probing; }
    [[nodiscard]] bool hasRetryAction() const { return static_cast<bool>(m_retryAction); }

    /// A network failure: keeps the action and starts a probe unless one runs.
    void startProbe(RetryAction action);
    /// Runs the retry action once; never lets a failure escape.
    QCoro::Task<void> probe();
    /// A request completed, whatever its status.
    void reportSuccess();
    /// The user tapped the disconnected banner.
    QCoro::Task<void> retry();
    Q_INVOKABLE void retryFromView();
    void setPhase(Phase phase);
    void dispose();

signals:
    void phaseChanged();

private:
    void showDisconnected();

    Phase m_phase = Phase::Hidden;
    RetryAction m_retryAction;
    Timer m_hideTimer;
    bool m_probing = false;
    bool m_disposed = false;
};

/// The banner's texts: "connecting", "connected", "disconnected", "tapToRetry".
[[nodiscard]] std::span<const LocalizedText> serverConnectionBannerTexts();

} // namespace pm
