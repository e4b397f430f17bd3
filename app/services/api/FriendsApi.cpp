// SPDX-License-Identifier: GPL-3.0-or-later
#include "FriendsApi.h"

#include "ApiError.h"
#include "PmApiClient.h"
#include "SecretCall.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"

#include <memory>

namespace pm::api {

// All or nothing: one entry that does not read drops the whole list, so a caller never works with
// a partial one. An empty array is a good reply and gives an empty list, which is different from
// none.
std::optional<QList<FriendRequest>> readFriendRequests(const QString &text)
{
    try {
        // Decoding stays inside the try, so a throw from it ends in the same log line and the same
        // none as a reply of the wrong shape.
        const Json value = decodeReply(text);
        if (!value.is_array())
            throw std::runtime_error("the reply is not a list");
        QList<FriendRequest> requests;
        requests.reserve(static_cast<qsizetype>(value.size()));
        for (const Json &entry : value) {
            std::optional<FriendRequest> request = FriendRequest::fromJson(entry);
            if (!request)
                throw std::runtime_error("a request does not read");
            requests.append(std::move(*request));
        }
        return requests;
    } catch (...) {
        appLogger().error(QStringLiteral("queryFriendRequests parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// An empty list means the server listed nobody, while none means the reply could not be read.
// Callers must keep the two apart, or a failed read would look like an account without friends.
std::optional<QList<qint64>> readFriendList(const QString &text)
{
    try {
        const Json value = decodeReply(text);
        if (!value.is_array())
            throw std::runtime_error("the reply is not a list");
        QList<qint64> uids;
        uids.reserve(static_cast<qsizetype>(value.size()));
        for (const Json &entry : value)
            uids.append(rec::truncate(entry, "uid"));
        return uids;
    } catch (...) {
        appLogger().error(QStringLiteral("getFriendList parse failed"), currentFailureText());
        return std::nullopt;
    }
}

std::optional<FriendRelationship> readRelationship(const QString &text)
{
    try {
        const Json value = decodeReply(text);
        if (!value.is_object())
            throw std::runtime_error("the reply is not a map");
        // A reply that does not say success leaves here without a log line. Only the throws in
        // this block reach the error log below.
        if (!rec::isTrue(value, "success"))
            return std::nullopt;
        std::optional<FriendRelationship> relationship = FriendRelationship::fromJson(value);
        if (!relationship)
            throw std::runtime_error("\"relationship\" is not text");
        return relationship;
    } catch (...) {
        appLogger().error(QStringLiteral("queryRelationship parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// The flag and the error code are read from the same text in two separate passes, so a reply that
// is no map still gets its flag.
AddFriendResult readAddFriendReply(const std::optional<QString> &text)
{
    AddFriendResult result;
    result.ok = PmApiClient::isTrueResponse(text);
    std::optional<Json> map;
    try {
        map = PmApiClient::decodeJsonMap(text);
    } catch (...) {
        // A broken map carries no code; ok already says what the reply said.
    }
    // Without an "error" member the code keeps the default it has in a fresh result.
    if (map && rec::isPresent(*map, "error"))
        result.errorCode = ApiError::fromJson(*map).code;
    return result;
}

std::optional<QList<qint64>> parseBlockedUsersReply(int status, const std::optional<QString> &text)
{
    // The status is looked at before the text, so a 404 that came without a text gives none and
    // does not throw.
    if (status == 404 || status == 405)
        return std::nullopt;
    if (!text)
        throw BlockedListError(QStringLiteral("getBlockedUsers: request failed (status=%1)").arg(status).toStdString());
    const std::optional<Json> value = json::parse(*text);
    if (!value)
        throw BlockedListError("getBlockedUsers: undecodable response");
    if (!value->is_object() || !rec::isTrue(*value, "success"))
        throw BlockedListError("getBlockedUsers: rejected");
    QList<qint64> uids;
    // Once the server has said success, a missing "blocked" or one that is no array counts as
    // nobody blocked, not as a failure.
    const Json *blocked = rec::get(*value, "blocked");
    if (!blocked || !blocked->is_array())
        return uids;
    for (const Json &entry : *blocked) {
        // Entries that are not numbers are passed over and the rest is kept: [5, "7", 9] gives 5
        // and 9, since "7" is text.
        if (!entry.is_number())
            continue;
        if (const std::optional<qint64> uid = parseLooseInt(entry))
            uids.append(*uid);
    }
    return uids;
}

// None stands both for no reply and for a reply that does not read. Only the second is logged by
// the reader here.
QCoro::Task<std::optional<QList<FriendRequest>>> queryFriendRequests(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/friend/requests", Json::object(), uid, password);
    if (!reply)
        co_return std::nullopt;
    co_return readFriendRequests(*reply);
}

QCoro::Task<bool> dealFriendShip(qint64 uid, QString password, qint64 dealt, FriendAnswer answer)
{
    // Only allow is tested, so a further answer added to the enum would go out as "reject" until
    // this line is extended.
    const QString stat = answer == FriendAnswer::allow ? QStringLiteral("allow") : QStringLiteral("reject");
    Json body{{"dealt", dealt}, {"stat", json::toStd(stat)}};
    const std::optional<QString> reply = co_await postSecret("/friend/deal_ship", std::move(body), uid, password);
    const bool ok = PmApiClient::isTrueResponse(reply);
    // The three texts go into one arg call, which fills %3 to %5 in a single pass. With chained
    // calls, a reply that itself holds "%5" would have that part replaced by the next value.
    appLogger().info(
        QStringLiteral("dealFriendShip: uid=%1 dealt=%2 stat=%3 rawResult=%4 parsed=%5")
            .arg(uid)
            .arg(dealt)
            .arg(stat, reply.value_or(QStringLiteral("null")), ok ? QStringLiteral("true") : QStringLiteral("false")));
    co_return ok;
}

// The greeting is sent as given, and "req_word" is part of the body even when the greeting is
// empty.
QCoro::Task<AddFriendResult> addFriend(qint64 uid, QString password, qint64 added, QString greeting)
{
    Json body{{"added", added}, {"req_word", json::toStd(greeting)}};
    const std::optional<QString> reply = co_await postSecret("/friend/add_friend", std::move(body), uid, password);
    co_return readAddFriendReply(reply);
}

QCoro::Task<bool> blockUser(qint64 uid, QString password, qint64 target)
{
    Json body{{"target", target}};
    const std::optional<QString> reply = co_await postSecret("/friend/block", std::move(body), uid, password);
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> unblockUser(qint64 uid, QString password, qint64 target)
{
    Json body{{"target", target}};
    const std::optional<QString> reply = co_await postSecret("/friend/unblock", std::move(body), uid, password);
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<std::optional<QList<qint64>>> getFriendList(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/friend/list", Json::object(), uid, password);
    if (!reply)
        co_return std::nullopt;
    co_return readFriendList(*reply);
}

// None has three causes: no reply, a reply without success, and a reply that does not read.
QCoro::Task<std::optional<FriendRelationship>> queryRelationship(qint64 uid, QString password, qint64 target)
{
    Json body{{"target", target}};
    const std::optional<QString> reply = co_await postSecret("/friend/relationship", std::move(body), uid, password);
    if (!reply)
        co_return std::nullopt;
    co_return readRelationship(*reply);
}

QCoro::Task<std::optional<QList<qint64>>> getBlockedUsers(qint64 uid, QString password)
{
    // The status belongs to this one call.
    auto status = std::make_shared<int>(0);
    // The callback holds its own share of the integer, so the place it writes to exists for as
    // long as the callback does, even if that outlasts this coroutine's frame.
    PmApiClient::OnStatus onStatus = [status](int code) { *status = code; };
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/friend/blocked"), Json::object(), uid, password, std::move(onStatus));
    // The status may be read only after this await. Before it, the integer still holds its
    // starting 0, which the reader takes for no response.
    const std::optional<QString> reply = co_await posting;
    co_return parseBlockedUsersReply(*status, reply);
}

} // namespace pm::api
