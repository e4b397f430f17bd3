// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SingleFlight.h"
#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace pm {

class Timer;

/// How one attempt to renew the access token ended.
enum class RefreshOutcome {
    renewed,
    refused,     // the server (or an expired refresh token) said no: counts towards ending the session
    unreachable, // no answer (offline, time-out): retried, never ends the session by itself
};

/// What the manager renews: the session (AuthState) in the program, a stand-in in tests.
class TokenRefreshTarget {
public:
    virtual ~TokenRefreshTarget() = default;
    [[nodiscard]] virtual std::optional<QString> currentRefreshToken() const = 0;
    [[nodiscard]] virtual std::optional<qint64> currentTokenExpiresAt() const = 0;
    virtual QCoro::Task<RefreshOutcome> renewAccessToken() = 0;
    virtual void expireSession() = 0;
};

/// Renews the access token 5 minutes before it expires. Failed attempts are retried with a
/// growing, jittered delay; after 10 consecutive refusals the session is expired. Failures
/// without an answer from the server only delay the next attempt: being offline for an hour
/// must not sign the user out.
class TokenRefreshManager : public QObject, public Service<TokenRefreshManager> {
    Q_OBJECT
    friend class Service<TokenRefreshManager>;
    TokenRefreshManager();

public:
    ~TokenRefreshManager() override;

    static constexpr qint64 kLeadMs = 5 * 60'000;
    static constexpr qint64 kRateLimitMs = 10'000;
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kBackoffBaseS = 30;
    static constexpr qint64 kBackoffMinS = 30;
    static constexpr qint64 kBackoffMaxS = 600;
    /// A token the server has just issued is renewed once per life: when its life is shorter
    /// than ten lead times, a tenth of it before it ends, and never sooner than this, so a token
    /// shorter-lived than the lead time is neither renewed at once nor back to back.
    static constexpr qint64 kRenewalFloorMs = 10'000;
    static constexpr qint64 kShortLifeLeadDivisor = 10;

    void setTarget(TokenRefreshTarget *target) { m_target = target; }

    /// Plans the next renewal from the expiry (seconds since the epoch); replaces any timer.
    void schedule(std::optional<qint64> expiresAtS);
    /// The same for a token the server has just issued (a sign-in, a renewal, a restore that
    /// renewed): once per life, no sooner than the renewal floor.
    void scheduleFreshToken(std::optional<qint64> expiresAtS);
    void scheduleIn(qint64 delayMs);
    QCoro::Task<bool> runRefresh();
    void stop();

    /// Delay after n consecutive failures, in ms: 30 s × 2^(n−1), jittered by r ∈ [0.8, 1.2),
    /// clamped to [30 s, 600 s], in whole seconds.
    [[nodiscard]] static qint64 backoffMs(int n, double r);
    [[nodiscard]] static qint64 backoffMs(int n);

    [[nodiscard]] bool isScheduled() const;
    [[nodiscard]] qint64 scheduledInMs() const;
    [[nodiscard]] int failures() const { return m_failures; }
    [[nodiscard]] int refusals() const { return m_refusals; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }
    [[nodiscard]] bool isRunning() const { return m_pendingRun.isSet() && !m_pendingRun.isSettled(); }

private:
    void plan(std::optional<qint64> expiresAtS, bool fresh);
    QCoro::Task<bool> attempt();
    bool afterFailure(bool counts);

    TokenRefreshTarget *m_target = nullptr;
    Timer *m_timer = nullptr;
    qint64 m_timerDueMs = 0;
    SharedResult<bool> m_pendingRun;
    int m_failures = 0; // consecutive failed runs of any kind: drives the back-off
    int m_refusals = 0; // consecutive refusals: end the session at kMaxFailures
    std::optional<qint64> m_lastAttemptMs;
    bool m_stopped = false;
    quint64 m_epoch = 0; // bumped by stop(): a run that outlived it is dropped
};

} // namespace pm
