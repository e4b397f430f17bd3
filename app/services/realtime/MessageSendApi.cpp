// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSendApi.h"
#include "ChatListApi.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Service.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"

#include <algorithm>

namespace pm::api {

namespace {

// The last id handed out; a service so that tests start from a fresh one.
class ClientMidClock : public Service<ClientMidClock> {
    // The constructor is private, so only the Service base can create the clock; ids stay distinct
    // because all of them come from one shared m_last.
    friend class Service<ClientMidClock>;
    ClientMidClock() = default;

public:
    qint64 next()
    {
        // Strictly increasing whatever the clock does: with m_last at 1000, a clock reading of
        // 1000 gives 1001, and one set back to 900 then gives 1002.
        m_last = std::max(nowUs(), m_last + 1);
        return m_last;
    }

private:
    qint64 m_last = 0;
};

} // namespace

QString newClientMid() { return QLatin1Char('c') + QString::number(ClientMidClock::instance().next()); }

Json sendMessageBody(const QString &content, const QString &recipient, const SendOptions &options)
{
    Json body = Json::object();
    body["recipient"] = json::toStd(recipient);
    body["content"] = json::toStd(content);
    body["content_type"] = json::toStd(options.contentType);
    body["client_mid"] = rec::orNull(options.clientMid);
    body["file_hash"] = rec::orNull(options.fileHash);
    body["quote"] = options.quote;
    body["forwarded"] = options.forwarded;
    // A duration of 0 is still sent, as the test is for presence and not for the value.
    if (options.durationMs)
        body["duration_ms"] = *options.durationMs;
    return body;
}

SendResult readSendReply(const std::optional<QString> &reply)
{
    // The result starts as noReply, so the early returns below need not set an outcome.
    SendResult result;
    if (!reply)
        return result;
    std::optional<Json> value = json::parse(*reply);
    if (!value || !value->is_object()) {
        appLogger().warning(QStringLiteral("sendMessage: the reply is not a JSON object"));
        return result;
    }
    // A null "error" is no error; any other value is the server saying no.
    if (const Json *error = rec::get(*value, "error")) {
        result.outcome = SendResult::Outcome::refused;
        result.error = replyErrorText(*error);
        // A refusal always carries a code, so callers can show or compare it without testing for
        // empty text.
        if (result.error.isEmpty())
            result.error = QStringLiteral("send.rejected");
        // Only the log line is cut to 80 characters; result.error keeps the full text.
        appLogger().warning(QStringLiteral("sendMessage refused: ") + result.error.left(80));
    } else {
        result.outcome = SendResult::Outcome::sent;
        if (const Json *mid = rec::get(*value, "mid")) {
            const std::optional<qint64> id = parseLooseInt(*mid);
            // A "mid" that is missing, unreadable, zero or negative does not undo the outcome: the
            // message counts as sent, only without a server id.
            if (id && *id > 0)
                result.mid = id;
        }
    }
    // Moved last, because error and mid above point into value. A refused reply is kept too, so
    // its other members stay available.
    result.reply = std::move(value);
    return result;
}

// Takes a parsed object such as SendResult::reply. The match is exact and case-sensitive, so
// "Account_Muted" gives none.
std::optional<QString> accountRestrictionError(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    const Json *error = rec::get(reply, "error");
    if (!error || !error->is_string())
        return std::nullopt;
    const QString code = json::toQt(error->get<std::string>());
    static const QStringList kRestrictions{QStringLiteral("account_muted"), QStringLiteral("account_banned"),
                                           QStringLiteral("pending_activation")};
    if (!kRestrictions.contains(code))
        return std::nullopt;
    return code;
}

QCoro::Task<SendResult> sendMessage(qint64 uid, QString password, QString content, QString recipient,
                                    SendOptions options)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/message/send"), sendMessageBody(content, recipient, options), uid, password);
    const std::optional<QString> reply = co_await posting;
    // A missing reply goes through the reader as well and comes out as noReply.
    co_return readSendReply(reply);
}

} // namespace pm::api
