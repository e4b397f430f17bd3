// SPDX-License-Identifier: GPL-3.0-or-later
#include "TokenRefreshManager.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace pm {

TokenRefreshManager::TokenRefreshManager() = default;
TokenRefreshManager::~TokenRefreshManager() { m_pendingRun.settle(false); }

qint64 TokenRefreshManager::backoffMs(int n, double r)
{
    const double seconds = double(kBackoffBaseS) * std::pow(2.0, std::max(0, n - 1)) * r;
    const double clamped = std::clamp(seconds, double(kBackoffMinS), double(kBackoffMaxS));
    return static_cast<qint64>(std::trunc(clamped)) * 1000;
}

qint64 TokenRefreshManager::backoffMs(int n)
{
    // Jitter only spreads clients apart; it needs no cryptographic source.
    const double r = 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
    return backoffMs(n, r);
}

void TokenRefreshManager::schedule(std::optional<qint64> expiresAtS) { plan(expiresAtS, false); }

void TokenRefreshManager::scheduleFreshToken(std::optional<qint64> expiresAtS) { plan(expiresAtS, true); }

void TokenRefreshManager::plan(std::optional<qint64> expiresAtS, bool fresh)
{
    if (m_timer)
        m_timer->stop();
    m_stopped = false;
    m_failures = 0;
    m_refusals = 0;
    m_lastAttemptMs.reset();
    if (!expiresAtS) {
        appLogger().info(QStringLiteral("TokenRefreshManager: no expires_at, auto-refresh disabled"));
        return;
    }
    const qint64 remainingMs = *expiresAtS * 1000 - nowMs();
    if (remainingMs < 0) {
        appLogger().warning(QStringLiteral("TokenRefreshManager: token already expired"));
        return;
    }
    qint64 delayMs = remainingMs - kLeadMs;
    if (fresh && remainingMs < kLeadMs * kShortLifeLeadDivisor) {
        // The whole life is ahead: renewing at once or twice per life would only load the server.
        delayMs = std::max(remainingMs - remainingMs / kShortLifeLeadDivisor, kRenewalFloorMs);
        if (remainingMs < kLeadMs) {
            appLogger().info(
                QStringLiteral("TokenRefreshManager: token lives less than the lead time, next refresh in ")
                + QString::number(delayMs / 1000) + QStringLiteral("s"));
            scheduleIn(delayMs);
            return;
        }
    }
    if (delayMs < 0) {
        appLogger().info(QStringLiteral("TokenRefreshManager: token expires soon, refreshing immediately"));
        scheduleIn(0);
        return;
    }
    appLogger().info(QStringLiteral("TokenRefreshManager: scheduled refresh in ") + QString::number(delayMs / 60'000)
                     + QStringLiteral(" minutes"));
    scheduleIn(delayMs);
}

void TokenRefreshManager::scheduleIn(qint64 delayMs)
{
    if (!m_timer) {
        m_timer = new Timer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &Timer::timeout, this,
                [this] { runDetached(runRefresh(), QStringLiteral("TokenRefreshManager.runRefresh")); });
    }
    m_timer->stop();
    m_timerDueMs = nowMs() + delayMs;
    m_timer->start(delayMs);
}

bool TokenRefreshManager::isScheduled() const { return m_timer && m_timer->isActive(); }
qint64 TokenRefreshManager::scheduledInMs() const { return isScheduled() ? m_timerDueMs - nowMs() : -1; }

QCoro::Task<bool> TokenRefreshManager::runRefresh()
{
    if (m_stopped) {
        appLogger().info(QStringLiteral("TokenRefreshManager: skipped, manager stopped"));
        co_return false;
    }
    if (m_pendingRun.isSet() && !m_pendingRun.isSettled()) {
        appLogger().info(QStringLiteral("TokenRefreshManager: refresh already in progress, waiting"));
        const SharedResult<bool> run = m_pendingRun;
        co_return co_await run.wait();
    }
    if (m_lastAttemptMs && nowMs() - *m_lastAttemptMs < kRateLimitMs) {
        appLogger().warning(QStringLiteral("TokenRefreshManager: rate limited, last attempt ")
                            + QString::number((nowMs() - *m_lastAttemptMs) / 1000) + QStringLiteral("s ago"));
        co_return false;
    }
    m_lastAttemptMs = nowMs();
    QPointer self(this);
    const SharedResult<bool> run = SharedResult<bool>::start([this] { return attempt(); }, false);
    m_pendingRun = run;
    const bool ok = co_await run.wait();
    if (self && m_pendingRun.sameAs(run))
        m_pendingRun = {};
    co_return ok;
}

QCoro::Task<bool> TokenRefreshManager::attempt()
{
    QPointer self(this);
    const quint64 epoch = m_epoch;
    const std::optional<QString> refreshToken = m_target ? m_target->currentRefreshToken() : std::nullopt;
    if (!refreshToken || refreshToken->isEmpty()) {
        appLogger().warning(QStringLiteral("TokenRefreshManager: no refresh token available"));
        co_return false;
    }
    appLogger().info(QStringLiteral("TokenRefreshManager: refreshing token (attempt ") + QString::number(m_failures + 1)
                     + QLatin1Char(')'));
    RefreshOutcome outcome = RefreshOutcome::unreachable;
    QString error;
    bool threw = false;
    try {
        outcome = co_await m_target->renewAccessToken();
    } catch (...) {
        threw = true;
        error = currentFailureText();
    }
    // A run that outlived a stop (logout) leaves no trace.
    if (!self || m_epoch != epoch || !m_target)
        co_return false;
    if (threw) {
        appLogger().error(QStringLiteral("TokenRefreshManager: refresh error (") + QString::number(m_refusals)
                              + QLatin1Char('/') + QString::number(kMaxFailures) + QLatin1Char(')'),
                          error);
        // A fault on our side is no refusal by the server: retried, not counted against the session.
        co_return afterFailure(false);
    }
    if (outcome == RefreshOutcome::renewed) {
        m_failures = 0;
        m_refusals = 0;
        appLogger().info(QStringLiteral("TokenRefreshManager: refresh succeeded, scheduling next refresh"));
        scheduleFreshToken(m_target->currentTokenExpiresAt());
        co_return true;
    }
    co_return afterFailure(outcome == RefreshOutcome::refused);
}

bool TokenRefreshManager::afterFailure(bool counts)
{
    ++m_failures;
    if (counts)
        ++m_refusals;
    appLogger().warning(QStringLiteral("TokenRefreshManager: refresh failed (") + QString::number(m_refusals)
                        + QLatin1Char('/') + QString::number(kMaxFailures) + QLatin1Char(')')
                        + (counts ? QString() : QStringLiteral(", server unreachable")));
    if (m_refusals >= kMaxFailures) {
        appLogger().error(QStringLiteral("TokenRefreshManager: max failures reached, triggering session expiry"));
        if (m_target)
            m_target->expireSession();
        return false;
    }
    const qint64 delayMs = backoffMs(m_failures);
    appLogger().info(QStringLiteral("TokenRefreshManager: retrying in ") + QString::number(delayMs / 1000)
                     + QStringLiteral("s"));
    scheduleIn(delayMs);
    return false;
}

void TokenRefreshManager::stop()
{
    if (m_timer)
        m_timer->stop();
    m_stopped = true;
    ++m_epoch;
    m_pendingRun.settle(false);
    m_pendingRun = {};
    m_failures = 0;
    m_refusals = 0;
    m_lastAttemptMs.reset();
}

} // namespace pm
