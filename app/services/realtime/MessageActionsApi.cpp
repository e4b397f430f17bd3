// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageActionsApi.h"
#include "ChatListApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"

#include <cmath>

namespace pm::api {

namespace {

/// The sealed request, its reply through the reader.
template <typename T>
QCoro::Task<T> postAndRead(QString path, Json body, qint64 uid, QString password,
                           T (*read)(const std::optional<QString> &))
{
    // The parameters are values and a plain function pointer, so the coroutine frame owns all it
    // needs while suspended and nothing of the caller's has to outlive the call.
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(std::move(path), std::move(body),
                                                                                     uid, std::move(password));
    const std::optional<QString> reply = co_await posting;
    // A missing reply is passed on too: the reader alone decides what failure looks like, be it
    // none, false or an empty list.
    co_return read(reply);
}

// Not a coroutine itself: the arguments move into the frame of postAndRead, whose task is handed
// straight back.
QCoro::Task<bool> postForTrue(QString path, Json body, qint64 uid, QString password)
{
    return postAndRead<bool>(std::move(path), std::move(body), uid, std::move(password), &PmApiClient::isTrueResponse);
}

/// {"gid": gid} and, when a key is given, {key: value} after it.
Json groupBody(qint64 gid, const char *key = nullptr, qint64 value = 0)
{
    Json body = Json::object();
    body["gid"] = gid;
    // Without a key only the gid is sent; groupBody(7, "mid", 42) gives {"gid": 7, "mid": 42}.
    if (key)
        body[key] = value;
    return body;
}

Json midBody(qint64 mid)
{
    Json body = Json::object();
    body["mid"] = mid;
    return body;
}

/// The reply as a JSON object; none for no reply or any other text.
std::optional<Json> replyObject(const std::optional<QString> &reply)
{
    if (!reply)
        return std::nullopt;
    std::optional<Json> value = json::parse(*reply);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

} // namespace

// Reads the replies of both recallMessage and getRecalledOriginal, which share the "success" and
// "message" shape.
std::optional<Json> readRecallReply(const std::optional<QString> &reply)
{
    const std::optional<Json> object = replyObject(reply);
    if (!object || !rec::isTrue(*object, "success"))
        return std::nullopt;
    const Json *message = rec::object(*object, "message");
    if (!message)
        return std::nullopt;
    // Returned as a copy, because message points into the parsed reply, which ends with this
    // function.
    return *message;
}

std::optional<qint64> recallDeletedAtMs(const Json &recalled)
{
    // A value that is not an object is turned away before the lookup, so callers may pass in
    // whatever JSON they hold.
    const Json *value = recalled.is_object() ? rec::get(recalled, "deleted_at") : nullptr;
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        // Whole microseconds first, so a fraction such as .123 is not cut to .122 by its binary form.
        const double us = std::round(value->get<double>() * 1e6);
        // The range is tested while the value is still a double, since casting an infinite or too
        // large one to qint64 is undefined. kMaxTimeMs is in milliseconds, hence the factor of
        // 1000 to compare microseconds.
        if (!std::isfinite(us) || std::abs(us) > double(kMaxTimeMs) * 1000.0)
            return std::nullopt;
        // A "deleted_at" of 1700000000.1239 is 1700000000123900 microseconds and gives
        // 1700000000123 milliseconds: the part below a millisecond is dropped, not rounded up.
        return qint64(std::floor(us / 1000.0));
    }
    if (value->is_string())
        return tryParseDateTime(QString::fromStdString(value->get<std::string>()));
    return std::nullopt;
}

std::optional<qint64> recallDeletedBy(const Json &recalled)
{
    const Json *by = recalled.is_object() ? rec::get(recalled, "deleted_by") : nullptr;
    // Only a number is tried: an id sent as text gives none, even when its digits would read.
    return by && by->is_number() ? parseLooseInt(*by) : std::nullopt;
}

// All or nothing: each failure inside the try throws to the catch below, which logs it and gives
// an empty list. A caller therefore cannot tell a failed read from a group without pins.
QList<PinnedMessage> readPinnedMessages(const std::optional<QString> &reply)
{
    if (!reply)
        return {};
    try {
        const std::optional<Json> value = json::parse(*reply);
        if (!value)
            throw std::runtime_error("the reply is not JSON");
        if (!value->is_array())
            throw std::runtime_error("the reply is not a list");
        QList<PinnedMessage> pins;
        pins.reserve(static_cast<qsizetype>(value->size()));
        for (const Json &item : *value) {
            std::optional<PinnedMessage> pin = PinnedMessage::fromJson(item);
            // One bad element discards the pins already collected, so a partly read list is never
            // shown as the complete one.
            if (!pin)
                throw std::runtime_error("an element is not a pin");
            pins.append(*pin);
        }
        return pins;
    } catch (...) {
        appLogger().error(QStringLiteral("getPinnedMessages parse failed"), currentFailureText());
        return {};
    }
}

// The branches run in order and each failing one only sets the reason, so a single log line at the
// end serves them all; success returns from inside the chain. No reply at all returns early
// without logging here.
std::optional<EssenceQueryResult> readEssenceReply(const std::optional<QString> &reply)
{
    if (!reply)
        return std::nullopt;
    const std::optional<Json> value = json::parse(*reply);
    QString why;
    if (!value || !value->is_object()) {
        // The "error" test comes before the reading of the result, so a refusal is logged with the
        // server's own text and not as a reply that does not read.
        why = QStringLiteral("the reply is not a JSON object");
    } else if (const Json *error = rec::get(*value, "error")) {
        why = QStringLiteral("server error: ") + replyErrorText(*error);
    } else if (std::optional<EssenceQueryResult> result = EssenceQueryResult::fromJson(*value)) {
        return result;
    } else {
        why = QStringLiteral("the reply does not read");
    }
    appLogger().error(QStringLiteral("queryEssence failed"), why);
    return std::nullopt;
}

std::optional<Json> readRedirectReply(const std::optional<QString> &reply)
{
    // An object without "error" is passed on whole, with no check of its other members.
    std::optional<Json> object = replyObject(reply);
    // An error object is the server refusing: a failure, never "sent".
    if (object && rec::get(*object, "error")) {
        // At most 80 characters of the server's text go into the log.
        appLogger().warning(QStringLiteral("redirectMessages refused: ")
                            + replyErrorText(*rec::get(*object, "error")).left(80));
        return std::nullopt;
    }
    return object;
}

QCoro::Task<std::optional<Json>> recallMessage(qint64 uid, QString password, qint64 mid)
{
    return postAndRead(QStringLiteral("/message/recall"), midBody(mid), uid, std::move(password), &readRecallReply);
}

QCoro::Task<std::optional<Json>> getRecalledOriginal(qint64 uid, QString password, qint64 mid)
{
    // The same reader as for the recall itself, so the original is given only when the reply has
    // "success" true and an object under "message".
    return postAndRead(QStringLiteral("/message/recalled_original"), midBody(mid), uid, std::move(password),
                       &readRecallReply);
}

QCoro::Task<bool> pinMessage(qint64 uid, QString password, qint64 gid, qint64 mid)
{
    return postForTrue(QStringLiteral("/group/pin_message"), groupBody(gid, "mid", mid), uid, std::move(password));
}

QCoro::Task<bool> unpinMessage(qint64 uid, QString password, qint64 gid, qint64 pinId)
{
    // Unpinning names the pin by its own id under "pin_id"; the mid that pinMessage takes is a
    // different number and does not belong here.
    return postForTrue(QStringLiteral("/group/unpin_message"), groupBody(gid, "pin_id", pinId), uid,
                       std::move(password));
}

QCoro::Task<QList<PinnedMessage>> getPinnedMessages(qint64 uid, QString password, qint64 gid)
{
    // The body holds the gid alone, as no key is given to groupBody.
    return postAndRead(QStringLiteral("/group/pinned_messages"), groupBody(gid), uid, std::move(password),
                       &readPinnedMessages);
}

QCoro::Task<bool> addEssence(qint64 uid, QString password, qint64 gid, qint64 mid)
{
    return postForTrue(QStringLiteral("/group/add_essence"), groupBody(gid, "mid", mid), uid, std::move(password));
}

QCoro::Task<bool> removeEssence(qint64 uid, QString password, qint64 gid, qint64 mid)
{
    // Unlike unpinning, removal takes the same mid that addEssence was given.
    return postForTrue(QStringLiteral("/group/remove_essence"), groupBody(gid, "mid", mid), uid, std::move(password));
}

QCoro::Task<std::optional<EssenceQueryResult>> queryEssence(qint64 uid, QString password, qint64 gid)
{
    // Failure is none here, so it stays distinct from a result that was read, which
    // getPinnedMessages with its plain list cannot offer.
    return postAndRead(QStringLiteral("/group/query_essence"), groupBody(gid), uid, std::move(password),
                       &readEssenceReply);
}

QCoro::Task<std::optional<Json>> redirectMessages(qint64 uid, QString password, QString recipient, QList<qint64> mids,
                                                  QString clientMid)
{
    // The body is complete before the request starts, so the recipient, mids and client id are not
    // needed again once the task exists.
    Json body = Json::object();
    body["recipient"] = json::toStd(recipient);
    body["mids"] = rec::intList(mids);
    body["client_mid"] = json::toStd(clientMid);
    return postAndRead(QStringLiteral("/message/redirect"), std::move(body), uid, std::move(password),
                       &readRedirectReply);
}

} // namespace pm::api
