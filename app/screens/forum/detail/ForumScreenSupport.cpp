// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumScreenSupport.h"

#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "views/forum/ForumTexts.h"

namespace pm::forum {

// Helpers the forum pages share: where to read from, how to turn a route id into a number, and how
// to ask before a destructive step. The two coroutines suspend their caller until the base URL or
// the user's answer is there, while the id parser answers at once.
QCoro::Task<QString> readBaseUrl()
{
    const std::optional<SessionContext> session = AuthState::instance().sessionContext();
    if (session && !session->baseUrl.isEmpty())
        co_return QString(session->baseUrl);
    const QString base = co_await PmApiClient::instance().baseUrl();
    co_return base;
}

std::optional<qint64> idOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // toLongLong skips surrounding whitespace and reports overflow through ok, so the trimmed
    // comparison is what turns away " 42" while "42" passes.
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return value;
}

QCoro::Task<bool> confirmDestructive(bool errorTone, QString title, QString message, QString confirm)
{
    AlertOptions o;
    o.tone = errorTone ? PellmarAlertTone::Error : PellmarAlertTone::Info;
    o.title = std::move(title);
    o.message = std::move(message);
    o.actions = {AlertAction{lookupText(viewTexts(), QStringLiteral("cancel")), false},
                 AlertAction{std::move(confirm), true, true, true}};
    const QVariant answer = co_await AlertService::instance().showPellmarAlert(std::move(o));
    co_return answer.isValid() && answer.toBool();
}

} // namespace pm::forum
