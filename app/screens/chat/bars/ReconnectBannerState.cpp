// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReconnectBannerState.h"

#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatWsService.h"

#include <algorithm>

namespace pm {

// Turns the socket state, the sign-in state and the language into the banner's visibility and
// wording. Nothing is cached: shown() and text() read the services on each call, and the
// constructor routes their signals into the one changed() signal, which makes bindings read both
// again. text() asks shown() first and then lets textFor() build the sentence from the attempt
// count.
ReconnectBannerState::ReconnectBannerState(QObject *parent) : QObject(parent)
{
    auto &ws = ChatWsService::instance();
    connect(&ws, &ChatWsService::stateChanged, this, &ReconnectBannerState::changed);
    connect(&ws, &ChatWsService::reconnectAttemptsChanged, this, &ReconnectBannerState::changed);
    connect(&AuthState::instance(), &AuthState::changed, this, &ReconnectBannerState::changed);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ReconnectBannerState::changed);
}

bool ReconnectBannerState::shown() const
{
    const ChatWsState state = ChatWsService::instance().state();
    return AuthState::instance().signedIn() && (state == ChatWsState::disconnected || state == ChatWsState::connecting);
}

int ReconnectBannerState::shownAttempts(int attempts) { return std::clamp(attempts, 0, kAttemptLimit); }

QString ReconnectBannerState::textFor(int attempts, const QString &language)
{
    const int n = shownAttempts(attempts);
    // Without a counted attempt there is no fraction to show; a negative count is clamped to 0 and
    // lands here too.
    if (n == 0)
        return pickForLanguage(language, "Connection lost, reconnecting…", "连接已断开，正在重连…",
                               "連線已中斷，正在重連…");
    // With the limit of 5, a count of 3 gives "3/5" and a count of 7 gives "5/5".
    const QString count = QString::number(n) + u'/' + QString::number(kAttemptLimit);
    if (language == QLatin1String("zh"))
        return QStringLiteral("正在重连（") + count + QStringLiteral("）…");
    if (language == QLatin1String("och"))
        return QStringLiteral("正在重連（") + count + QStringLiteral("）…");
    return QStringLiteral("Reconnecting (") + count + QStringLiteral(")…");
}

QString ReconnectBannerState::text() const
{
    if (!shown())
        return {};
    return textFor(ChatWsService::instance().reconnectAttempts(), L10n::instance().language());
}

} // namespace pm
