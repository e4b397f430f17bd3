// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketApi.h"

#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"

namespace pm::api {

namespace {

// Sends ticket requests through the shared API client and turns the text replies into tickets,
// counts or error codes. Each request coroutine builds a JSON body, posts it with the caller's uid
// and password, and hands the reply to a parser that can also be called without any network. List
// requests tell failure from an empty list, change requests return no value on success and a code
// otherwise, and counts fall back to 0. The shared state is the last creation error, which
// createTicket updates and lastTicketError reads.
std::optional<QString> &lastError()
{
    static std::optional<QString> code;
    return code;
}

// Body and password are taken by value, so the coroutine frame owns them across suspension. The
// path stays a bare pointer; the callers here pass string literals.
QCoro::Task<std::optional<QString>> post(const char *path, Json body, qint64 uid, QString password)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QString::fromLatin1(path), std::move(body), uid, std::move(password));
    co_return co_await std::move(posting);
}

Json hashes(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &h : list)
        out.push_back(json::toStd(h));
    return out;
}

/// The reply as JSON; none (logged as label + " parse failed") when it is not JSON.
std::optional<Json> decoded(const QString &reply, const QString &label)
{
    QString error;
    std::optional<Json> value = json::parse(reply, &error);
    if (!value)
        appLogger().error(label + QStringLiteral(" parse failed"), error);
    return value;
}

/// A number member truncated to an integer; none when absent, false in *ok when of another type
/// or out of range.
std::optional<qint64> wholeMember(const Json &object, const char *key, bool *ok)
{
    *ok = true;
    // An explicit JSON null counts as absent and leaves *ok true. Since a wrong type also returns
    // no value, callers have to look at *ok to tell the two apart.
    const Json *v = json::member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    const std::optional<qint64> whole = truncatedInteger(*v);
    *ok = whole.has_value();
    return whole;
}

} // namespace

// Both uid and password must be present; a session with just one of them gives no signer.
std::optional<TicketSigner> currentTicketSigner()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password)
        return std::nullopt;
    return TicketSigner{*uid, *password};
}

// No value means either that no creation error has been recorded or that the latest readable
// creation reply was a success.
std::optional<QString> lastTicketError() { return lastError(); }
void setLastTicketErrorForTests(std::optional<QString> code) { lastError() = std::move(code); }

// No value means the list could not be obtained, while an empty list means the reply was valid
// JSON without a tickets array. For example, {"success": false} gives no value, but {} and [] both
// give an empty list.
std::optional<QList<Ticket>> readTicketList(const std::optional<QString> &reply, const QString &label)
{
    if (!reply)
        return std::nullopt;
    const std::optional<Json> value = decoded(*reply, label);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        return QList<Ticket>{};
    // Only a boolean false is a refusal here. A reply with no success member, or one of another
    // type, still has its tickets read.
    const Json *success = json::member(*value, "success");
    if (success && success->is_boolean() && !success->get<bool>())
        return std::nullopt;
    const Json *tickets = json::member(*value, "tickets");
    if (!tickets || !tickets->is_array())
        return QList<Ticket>{};
    QList<Ticket> out;
    out.reserve(qsizetype(tickets->size()));
    for (const Json &element : *tickets) {
        QString why;
        std::optional<Ticket> ticket = Ticket::fromJson(element, &why);
        // One unreadable element rejects the whole list: 30 tickets with one malformed give no
        // value, not the other 29, so a caller never takes a partial list for a complete one.
        if (!ticket) {
            appLogger().error(label + QStringLiteral(" parse failed"), why);
            return std::nullopt;
        }
        out << std::move(*ticket);
    }
    return out;
}

// Folds failure into an empty list; a caller that must tell the two apart needs readTicketList.
QList<Ticket> parseTicketList(const std::optional<QString> &reply, const QString &label)
{
    return readTicketList(reply, label).value_or(QList<Ticket>());
}

std::optional<Ticket> parseTicketDetail(const std::optional<QString> &reply)
{
    static const QString label = QStringLiteral("getTicketDetail");
    if (!reply)
        return std::nullopt;
    const std::optional<Json> value = decoded(*reply, label);
    if (!value || !value->is_object())
        return std::nullopt;
    // A refusal ({"success": false, "error": ...}) is no ticket, however few members it has.
    const Json *success = json::member(*value, "success");
    if (success && success->is_boolean() && !success->get<bool>())
        return std::nullopt;
    // The ticket's members sit at the top level of the reply, so the whole object is parsed, not a
    // nested member.
    QString why;
    std::optional<Ticket> ticket = Ticket::fromJson(*value, &why);
    if (!ticket)
        appLogger().error(label + QStringLiteral(" parse failed"), why);
    return ticket;
}

// A reply that is missing or unreadable gives a default reading, while both an accepted and a
// refused creation pass true as the second value. createTicket relies on that difference to decide
// whether to touch the stored error.
CreateReading parseCreateReply(const std::optional<QString> &reply)
{
    static const QString label = QStringLiteral("createTicket");
    if (!reply)
        return {};
    const std::optional<Json> value = decoded(*reply, label);
    if (!value || !value->is_object())
        return {};
    const Json *success = json::member(*value, "success");
    // Unlike the list and detail parsers, this one demands an explicit true. {"ticket_id": 5}
    // without success takes the refusal path below and yields no id.
    if (success && success->is_boolean() && success->get<bool>()) {
        bool ok = true;
        const std::optional<qint64> id = wholeMember(*value, "ticket_id", &ok);
        // Only a ticket_id of the wrong kind makes the reply unreadable. When it is absent or
        // null, the creation still counts as answered, without an id and without an error.
        if (!ok) {
            appLogger().error(label + QStringLiteral(" parse failed"), QStringLiteral("ticket_id: not a number"));
            return {};
        }
        return CreateReading{id, true, std::nullopt};
    }
    const Json *error = json::member(*value, "error");
    // A refusal may leave out its error or set it to null and still be a readable reply; an error
    // that is neither null nor text makes the reply unreadable.
    if (error && !error->is_null() && !error->is_string()) {
        appLogger().error(label + QStringLiteral(" parse failed"), QStringLiteral("error: not a text"));
        return {};
    }
    return CreateReading{std::nullopt, true, json::string(*value, "error")};
}

// The result is inverted compared with the other parsers: no value means the change was accepted,
// and text is the reason it was not. The codes made here (network, invalid_response, unknown)
// share that channel with the server's own error text.
std::optional<QString> parseChangeReply(const std::optional<QString> &reply, const QString &label)
{
    if (!reply)
        return QStringLiteral("network");
    const std::optional<Json> value = decoded(*reply, label);
    if (!value || !value->is_object())
        return QStringLiteral("invalid_response");
    const Json *success = json::member(*value, "success");
    if (success && success->is_boolean() && success->get<bool>())
        return std::nullopt;
    // Without an explicit success the error member decides: {"success": false} gives unknown,
    // {"error": 7} gives invalid_response, and {"error": "closed"} gives closed.
    const Json *error = json::member(*value, "error");
    if (!error || error->is_null())
        return QStringLiteral("unknown");
    if (!error->is_string()) {
        appLogger().error(label + QStringLiteral(" parse failed"), QStringLiteral("error: not a text"));
        return QStringLiteral("invalid_response");
    }
    return json::toQt(error->get<std::string>());
}

// Every failure reads as 0, as does an absent or null member, so a caller cannot tell a failed
// request from a true zero. The success member is not consulted.
qint64 parseCountReply(const std::optional<QString> &reply, const char *member, const QString &label)
{
    if (!reply)
        return 0;
    const std::optional<Json> value = decoded(*reply, label);
    if (!value || !value->is_object())
        return 0;
    bool ok = true;
    const std::optional<qint64> count = wholeMember(*value, member, &ok);
    if (!ok) {
        appLogger().error(label + QStringLiteral(" parse failed"),
                          QString::fromLatin1(member) + QStringLiteral(": not a number"));
        return 0;
    }
    return count.value_or(0);
}

QCoro::Task<std::optional<QList<Ticket>>> listMyTickets(qint64 uid, QString password)
{
    // Asks for one fixed page, so at most the first 30 tickets are requested and nothing here
    // fetches more.
    QCoro::Task<std::optional<QString>> posting = post("/ticket/list", Json{{"offset", 0}, {"take", 30}}, uid,
                                                       std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return readTicketList(reply, QStringLiteral("listMyTickets"));
}

QCoro::Task<std::optional<QList<Ticket>>> listTicketQueue(qint64 uid, QString password, TicketQueueQuery query)
{
    Json body = Json::object();
    // Scope and the filters below are left out of the body when unset, not sent as null; sort,
    // offset and take are always sent.
    if (query.allTickets)
        body["scope"] = "all";
    body["sort"] = json::toStd(query.sort);
    if (query.type)
        body["type"] = json::toStd(wireText(*query.type));
    if (query.priority)
        body["priority"] = json::toStd(wireText(*query.priority));
    if (query.creatorUid)
        body["creator_uid"] = *query.creatorUid;
    body["offset"] = 0;
    body["take"] = 30;
    QCoro::Task<std::optional<QString>> posting = post("/ticket/queue", std::move(body), uid, std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return readTicketList(reply, QStringLiteral("listTicketQueue"));
}

QCoro::Task<std::optional<Ticket>> getTicketDetail(qint64 uid, QString password, qint64 ticketId)
{
    QCoro::Task<std::optional<QString>> posting = post("/ticket/detail", Json{{"ticket_id", ticketId}}, uid,
                                                       std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return parseTicketDetail(reply);
}

QCoro::Task<std::optional<qint64>> createTicket(qint64 uid, QString password, NewTicket ticket)
{
    Json body = Json::object();
    body["type"] = json::toStd(wireText(ticket.type));
    body["title"] = json::toStd(ticket.title);
    body["content"] = json::toStd(ticket.content);
    body["priority"] = json::toStd(wireText(ticket.priority));
    // Optional members are added only when they have something to say: an empty attachment list
    // leaves the key out instead of sending an empty array.
    if (ticket.targetType)
        body["target_type"] = json::toStd(*ticket.targetType);
    if (ticket.targetId)
        body["target_id"] = json::toStd(*ticket.targetId);
    if (!ticket.attachmentHashes.isEmpty())
        body["attachments"] = hashes(ticket.attachmentHashes);
    QCoro::Task<std::optional<QString>> posting = post("/ticket/create", std::move(body), uid, std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    const CreateReading reading = parseCreateReply(reply);
    // A readable success clears the stored code, because its reading carries no error. A lost or
    // unreadable reply changes nothing, so after a refusal followed by a dropped connection
    // lastTicketError still gives the refusal's code.
    if (reading.replied)
        lastError() = reading.error; // the reply that arrives last decides it
    co_return reading.ticketId;
}

// Returns no value once the server accepts the message, otherwise an error code from
// parseChangeReply.
QCoro::Task<std::optional<QString>> sendTicketMessage(qint64 uid, QString password, qint64 ticketId, QString content,
                                                      QStringList attachmentHashes)
{
    Json body{{"ticket_id", ticketId}, {"content", json::toStd(content)}};
    if (!attachmentHashes.isEmpty())
        body["attachments"] = hashes(attachmentHashes);
    QCoro::Task<std::optional<QString>> posting = post("/ticket/message/send", std::move(body), uid,
                                                       std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return parseChangeReply(reply, QStringLiteral("sendTicketMessage"));
}

// Posts to the same endpoint as updateTicketMeta; this call sends a status, that one sends
// priority and assignee.
QCoro::Task<std::optional<QString>> handleTicket(qint64 uid, QString password, qint64 ticketId, TicketStatus status)
{
    QCoro::Task<std::optional<QString>> posting = post(
        "/ticket/handle", Json{{"ticket_id", ticketId}, {"status", json::toStd(wireText(status))}}, uid,
        std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return parseChangeReply(reply, QStringLiteral("handleTicket"));
}

QCoro::Task<std::optional<QString>> updateTicketMeta(qint64 uid, QString password, qint64 ticketId,
                                                     TicketMetaChange change)
{
    // Only the fields set in the change are added, so an empty change still posts a body holding
    // just the ticket id.
    Json body{{"ticket_id", ticketId}};
    if (change.priority)
        body["priority"] = json::toStd(wireText(*change.priority));
    if (change.assigneeUid)
        body["assignee_uid"] = *change.assigneeUid;
    // Removing the assignee needs its own flag, because an unset assigneeUid merely leaves that
    // key out of the request.
    if (change.clearAssignee)
        body["clear_assignee"] = true;
    QCoro::Task<std::optional<QString>> posting = post("/ticket/handle", std::move(body), uid, std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return parseChangeReply(reply, QStringLiteral("updateTicketMeta"));
}

QCoro::Task<qint64> getTicketUnreadCount(qint64 uid, QString password)
{
    QCoro::Task<std::optional<QString>> posting = post("/ticket/my_count", Json::object(), uid, std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    // The member name has to match this endpoint's reply: it is unread here but count for the
    // pending total, and a wrong name would quietly read as 0.
    co_return parseCountReply(reply, "unread", QStringLiteral("getTicketUnreadCount"));
}

// As with the unread count, 0 may also mean that the request failed.
QCoro::Task<qint64> getTicketPendingCount(qint64 uid, QString password)
{
    QCoro::Task<std::optional<QString>> posting = post("/ticket/pending_count", Json::object(), uid,
                                                       std::move(password));
    const std::optional<QString> reply = co_await std::move(posting);
    co_return parseCountReply(reply, "count", QStringLiteral("getTicketPendingCount"));
}

} // namespace pm::api
