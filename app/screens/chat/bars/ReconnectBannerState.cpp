// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReconnectBannerState.h"

#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatWsService.h"

namespace pm {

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
    return AuthState::instance().signedIn() && ChatWsService::instance().state() != ChatWsState::authenticated;
}

QString ReconnectBannerState::text() const
{
    if (!shown())
        return {};
    const QString language = L10n::instance().language();
    const int attempts = ChatWsService::instance().reconnectAttempts();
    if (attempts > 0)
        return pickForLanguage(language, "Connection lost, reconnecting (attempt %1)...",
                               "连接已断开，正在重连（第 %1 次）...", "連線已斷，正在重連（第 %1 次）...")
            .arg(attempts);
    if (ChatWsService::instance().state() == ChatWsState::disconnected)
        return pickForLanguage(language, "Not connected, messages are sent over HTTP", "未连接，消息将通过 HTTP 发送",
                               "未連線，消息經 HTTP 發送");
    return pickForLanguage(language, "Connecting...", "正在连接...", "連線中...");
}

} // namespace pm
