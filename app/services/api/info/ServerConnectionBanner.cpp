// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerConnectionBanner.h"

#include "core/Errors.h"
#include "core/Log.h"

#include <QPointer>

namespace pm {

// Moves the connection banner through its phases as probes and requests end. startProbe() and
// retry() show Connecting, set m_probing and run probe(), which ends in reportSuccess() or
// showDisconnected(). Success starts the single-shot hide timer; a new probe or a failure stops
// it, so an old success cannot hide a newer state. After dispose() the phase is frozen and the
// timer is not started again.
ServerConnectionBanner::ServerConnectionBanner()
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &Timer::timeout, this, [this] { setPhase(Phase::Hidden); });
}

ServerConnectionBanner *ServerConnectionBanner::create(QQmlEngine *, QJSEngine *)
{
    auto *banner = &instance();
    QJSEngine::setObjectOwnership(banner, QJSEngine::CppOwnership);
    return banner;
}

void ServerConnectionBanner::startProbe(RetryAction action)
{
    // Kept even while a probe runs, so the next retry uses the newest action.
    m_retryAction = std::move(action);
    if (m_probing)
        return;
    m_hideTimer.stop();
    setPhase(Phase::Connecting);
    // Must be set before the call: probe() runs at once up to its first wait and may already have
    // cleared the flag when it returns.
    m_probing = true;
    probe(); // runs on by itself; the banner follows its answer
}

QCoro::Task<void> ServerConnectionBanner::probe()
{
    QPointer self(this);
    // A copy: a failure report during the probe may replace the member while this one runs.
    RetryAction action = m_retryAction;
    if (!action) {
        m_probing = false;
        showDisconnected();
        co_return;
    }
    // A check that throws leaves this false and so counts as unreachable.
    bool reachable = false;
    try {
        reachable = co_await action();
    } catch (...) {
        if (self)
            appLogger().debug(QStringLiteral("ServerConnectionBanner.probe failed"), currentFailureText());
    }
    if (!self)
        co_return;
    if (reachable)
        reportSuccess();
    else
        showDisconnected();
    // Cleared last: if the hide timer fired during the probe, the phase is Hidden, and
    // reportSuccess() would ignore the answer without this flag.
    m_probing = false;
}

void ServerConnectionBanner::reportSuccess()
{
    // Ordinary successful requests end here, so the banner does not flash up while nothing was
    // wrong.
    if (m_phase == Phase::Hidden && !m_probing)
        return;
    m_hideTimer.stop();
    setPhase(Phase::Connected);
    if (!m_disposed)
        m_hideTimer.start(kSuccessDisplayMs);
}

QCoro::Task<void> ServerConnectionBanner::retry()
{
    // A tap does nothing before a first failure has supplied an action, or while a probe runs.
    if (!m_retryAction || m_probing)
        co_return;
    m_hideTimer.stop();
    setPhase(Phase::Connecting);
    m_probing = true;
    co_await probe();
}

void ServerConnectionBanner::retryFromView() { retry(); }

void ServerConnectionBanner::showDisconnected()
{
    // A success shown during the probe must not hide the banner while the server is down.
    m_hideTimer.stop();
    setPhase(Phase::Disconnected);
}

void ServerConnectionBanner::setPhase(Phase phase)
{
    // Repeating the current phase sends no signal.
    if (m_disposed || phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void ServerConnectionBanner::dispose()
{
    m_hideTimer.stop();
    m_disposed = true;
}

std::span<const LocalizedText> serverConnectionBannerTexts()
{
    static const LocalizedText rows[] = {
        {"connecting", "Connecting", "正在连接", "方連"},
        {"connected", "Connected", "已连接", "已連"},
        {"disconnected", "Disconnected", "已断开", "已斷"},
        {"tapToRetry", "Tap to retry", "点击重试", "點以重試"},
    };
    return rows;
}

} // namespace pm
