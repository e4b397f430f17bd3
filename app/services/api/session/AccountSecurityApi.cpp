// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountSecurityApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <stdexcept>

namespace pm::api {

namespace {

// Builds the requests for session lists, device lists and password changes, and reads their
// replies. A call signed with the session's token goes from withTarget through post into guarded,
// which awaits the reply, runs a reader on it and logs what either throws; action is the same path
// with the "success" reader. The two password reset calls take plainPost instead, which sends no
// credentials and expects a plain true. changePassword stands apart, as it also hands over the uid
// and the current password.
Json withTarget(Json fields, std::optional<qint64> targetUid)
{
    if (targetUid)
        fields["target_uid"] = *targetUid;
    return fields;
}

// Posts with the session's token as the only credential; the reply text or none. Exceptions
// (decoding included) are logged under the operation's name by the caller's reader.
QCoro::Task<std::optional<QString>> post(QString path, Json fields)
{
    return PmApiClient::instance().secretPost(std::move(path), std::move(fields), std::nullopt, std::nullopt);
}

// read runs inside the try as well, so a reader can report an unusable reply by throwing.
// operation is a bare pointer that is used after the wait, so it must outlive the coroutine; the
// callers here pass string literals.
template <typename T, typename Read>
QCoro::Task<std::optional<T>> guarded(const char *operation, QCoro::Task<std::optional<QString>> request, Read read)
{
    std::exception_ptr failure;
    try {
        // An exception held by the request task surfaces at this co_await, inside the try, and is
        // logged below under the operation's name.
        const std::optional<QString> reply = co_await std::move(request);
        co_return read(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QString::fromLatin1(operation) + QStringLiteral(" failed"), describeFailure(failure));
    co_return std::nullopt;
}

// Not a coroutine itself: it hands back the task of guarded. The reader captures nothing, so
// nothing can dangle while the request is under way.
QCoro::Task<std::optional<bool>> action(const char *operation, QString path, Json fields)
{
    return guarded<bool>(operation, post(std::move(path), std::move(fields)),
                         [](const std::optional<QString> &r) { return readActionReply(r); });
}

// Only a plain true reply counts as success. A refusal and an exception both give false, and only
// the exception is logged here.
QCoro::Task<bool> plainPost(const char *operation, QString path, Json fields)
{
    std::exception_ptr failure;
    try {
        // Forced password form without uid or password: no session credentials go along.
        const QString reply = co_await PmApiClient::instance().postEncrypted(std::move(path), std::move(fields),
                                                                             std::nullopt, std::nullopt, true);
        co_return PmApiClient::isTrueResponse(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QString::fromLatin1(operation) + QStringLiteral(" failed"), describeFailure(failure));
    co_return false;
}

} // namespace

// Having no list can mean that no reply came or that the reply was unusable. listSessions tells
// the two apart by looking at the reply again.
std::optional<SessionList> readSessionList(const std::optional<QString> &reply)
{
    const std::optional<Json> map = PmApiClient::decodeJsonMap(reply);
    return map ? SessionList::fromJson(*map) : std::nullopt;
}

std::optional<DeviceList> readDeviceList(const std::optional<QString> &reply)
{
    const std::optional<Json> map = PmApiClient::decodeJsonMap(reply);
    return map ? DeviceList::fromJson(*map) : std::nullopt;
}

std::optional<bool> readActionReply(const std::optional<QString> &reply)
{
    const std::optional<Json> map = PmApiClient::decodeJsonMap(reply);
    if (!map || !map->is_object())
        return std::nullopt;
    const auto it = map->find("success");
    // A missing or mistyped member is a failed action, not an unreadable reply: {"success": true}
    // gives true, while {"success": 1} and {} both give false.
    return it != map->end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<std::optional<SessionList>> listSessions(std::optional<qint64> targetUid)
{
    return guarded<SessionList>("listSessions",
                                post(QStringLiteral("/auth/sessions/list"), withTarget(Json::object(), targetUid)),
                                [](const std::optional<QString> &r) {
                                    const auto list = readSessionList(r);
                                    // A reply that arrived but gives no list is thrown, so that
                                    // guarded logs it. An absent reply passes through as none
                                    // without an extra log entry.
                                    if (!list && r)
                                        throw std::runtime_error("the session list does not read");
                                    return list;
                                });
}

QCoro::Task<std::optional<DeviceList>> listDevices(std::optional<qint64> targetUid)
{
    return guarded<DeviceList>("listDevices",
                               post(QStringLiteral("/auth/devices/list"), withTarget(Json::object(), targetUid)),
                               [](const std::optional<QString> &r) {
                                   const auto list = readDeviceList(r);
                                   // The same split as in listSessions: only a reply that did
                                   // arrive is worth an exception.
                                   if (!list && r)
                                       throw std::runtime_error("the device list does not read");
                                   return list;
                               });
}

QCoro::Task<std::optional<bool>> revokeSession(QString sessionId, std::optional<qint64> targetUid)
{
    Json fields = Json::object();
    fields["session_id"] = json::toStd(sessionId);
    return action("revokeSession", QStringLiteral("/auth/sessions/revoke"), withTarget(std::move(fields), targetUid));
}

QCoro::Task<std::optional<bool>> revokeDevice(QString deviceId, std::optional<qint64> targetUid)
{
    Json fields = Json::object();
    fields["device_id"] = json::toStd(deviceId);
    return action("revokeDevice", QStringLiteral("/auth/devices/revoke"), withTarget(std::move(fields), targetUid));
}

QCoro::Task<std::optional<bool>> revokeAllOtherSessions(std::optional<qint64> targetUid)
{
    // The body names no session: it is an empty object, or holds target_uid alone.
    return action("revokeAllOtherSessions", QStringLiteral("/auth/sessions/revoke_all"),
                  withTarget(Json::object(), targetUid));
}

QCoro::Task<std::optional<bool>> updateDeviceLabel(QString deviceId, QString label, std::optional<qint64> targetUid)
{
    Json fields = Json::object();
    fields["device_id"] = json::toStd(deviceId);
    fields["label"] = json::toStd(label);
    // The label is sent as given, an empty one included; nothing is checked on this side.
    return action("updateDeviceLabel", QStringLiteral("/auth/devices/update_label"),
                  withTarget(std::move(fields), targetUid));
}

QCoro::Task<std::optional<bool>> renameSession(QString sessionId, QString label, std::optional<qint64> targetUid)
{
    Json fields = Json::object();
    fields["session_id"] = json::toStd(sessionId);
    fields["label"] = json::toStd(label);
    return action("renameSession", QStringLiteral("/auth/sessions/rename"), withTarget(std::move(fields), targetUid));
}

QCoro::Task<bool> forgotPassword(QString email)
{
    Json fields = Json::object();
    fields["email"] = json::toStd(email);
    return plainPost("forgotPassword", QStringLiteral("/auth/forgot_password"), std::move(fields));
}

QCoro::Task<bool> resetPassword(QString email, qint64 code, QString newPassword)
{
    Json fields = Json::object();
    fields["email"] = json::toStd(email);
    // The code travels as a JSON number, unlike the two texts beside it.
    fields["activate_code"] = code;
    fields["new_pwd"] = json::toStd(newPassword);
    return plainPost("resetPassword", QStringLiteral("/auth/reset_password"), std::move(fields));
}

QCoro::Task<bool> changePassword(qint64 uid, QString currentPassword, QString newPassword)
{
    Json fields = Json::object();
    fields["new_pwd"] = json::toStd(newPassword);
    // uid and the current password go along here, where post leaves both out, so the call also
    // works without a token. Success is a plain true reply, not a "success" member.
    const std::optional<QString> reply = co_await PmApiClient::instance().secretPost(
        QStringLiteral("/auth/change_pwd"), std::move(fields), uid, std::move(currentPassword));
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace pm::api
