// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationsApi.h"

#include "PmApiClient.h"
#include "SecretCall.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "models/RecordReaders.h"

#include <stdexcept>

namespace pm::api {

namespace {

// Sends the notification inbox requests and turns the reply texts into typed results. An operation
// builds its JSON body, awaits postSecret() and passes the text to a reader that catches and logs
// parse failures; deletion only checks the text for "True". For lists and the count, nullopt means
// that the request or its reply failed, while an empty list or 0 is a real answer. The operations
// that return bool fold failure into false.
QCoro::Task<std::optional<QList<ServerNotification>>> queryList(const char *path, const char *operation, Json body,
                                                                qint64 uid, QString credential)
{
    const std::optional<QString> reply = co_await postSecret(path, std::move(body), uid, credential);
    if (!reply)
        co_return std::nullopt;
    // The operation name is used after the wait, so the pointer must outlive the suspension. The
    // callers here pass string literals, which do.
    co_return readNotificationList(*reply, QString::fromLatin1(operation));
}

} // namespace

std::optional<QList<ServerNotification>> readNotificationList(const QString &text, const QString &operation)
{
    try {
        // Not const, because the entries are moved out of it below.
        Json value = decodeReply(text);
        if (!value.is_array())
            throw std::runtime_error("the reply is not a list");
        QList<ServerNotification> entries;
        entries.reserve(static_cast<qsizetype>(value.size()));
        for (Json &entry : value) {
            QString why;
            std::optional<ServerNotification> n = ServerNotification::fromServerJson(std::move(entry), &why);
            // One unreadable entry fails the whole reply, so a caller cannot take a partial list
            // for a complete one.
            if (!n)
                throw std::runtime_error(why.toStdString());
            entries.append(std::move(*n));
        }
        return entries;
    } catch (...) {
        appLogger().error(operation + QStringLiteral(" parse failed"), currentFailureText());
        return std::nullopt;
    }
}

std::optional<qint64> readUnreadCount(const QString &text)
{
    try {
        const Json value = decodeReply(text);
        if (!value.is_object())
            throw std::runtime_error("the reply is not a map");
        // A map that yields no count reads as 0; nullopt is left for replies that throw on the way
        // here.
        return rec::integer(value, "count").value_or(0);
    } catch (...) {
        appLogger().error(QStringLiteral("unreadNotificationCount parse failed"), currentFailureText());
        return std::nullopt;
    }
}

bool readMarkRead(const QString &text)
{
    try {
        const Json value = decodeReply(text);
        if (!value.is_object())
            throw std::runtime_error("the reply is not a map");
        // The caller cannot tell the server's own false from an unreadable reply; only the latter
        // is logged.
        return rec::boolean(value, "success").value_or(false);
    } catch (...) {
        appLogger().error(QStringLiteral("markNotificationsRead parse failed"), currentFailureText());
        return false;
    }
}

// The credential is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<std::optional<QList<ServerNotification>>> queryAllNotifications(qint64 uid, QString credential)
{
    co_return co_await queryList("/notification/query_all", "queryAllNotifications", Json::object(), uid, credential);
}

QCoro::Task<std::optional<QList<ServerNotification>>> queryNotificationsAfter(qint64 uid, QString credential,
                                                                              double timeStamp)
{
    // The double braces make an object, such as {"time_stamp": 12.5}. The body is moved on since
    // it is not needed after the call.
    Json body{{"time_stamp", timeStamp}};
    co_return co_await queryList("/notification/query_after", "queryNotificationsAfter", std::move(body), uid,
                                 credential);
}

QCoro::Task<std::optional<QList<ServerNotification>>> queryNotificationsBefore(qint64 uid, QString credential,
                                                                               double timeStamp)
{
    // Unlike queryNotificationsAfter() this sends a limit, so older entries come a page at a time.
    Json body{{"time_stamp", timeStamp}, {"limit", kNotificationPageLimit}};
    co_return co_await queryList("/notification/query_before", "queryNotificationsBefore", std::move(body), uid,
                                 credential);
}

QCoro::Task<std::optional<qint64>> unreadNotificationCount(qint64 uid, QString credential)
{
    const std::optional<QString> reply = co_await postSecret("/notification/unread_count", Json::object(), uid,
                                                             credential);
    // A failed request stops here, before the reader, so it does not also log a parse failure.
    if (!reply)
        co_return std::nullopt;
    co_return readUnreadCount(*reply);
}

// An empty list is still sent to the server here, unlike in deleteNotifications().
QCoro::Task<bool> markNotificationsRead(qint64 uid, QString credential, QList<qint64> ids)
{
    Json body{{"ids", rec::intList(ids)}};
    const std::optional<QString> reply = co_await postSecret("/notification/mark_read", std::move(body), uid,
                                                             credential);
    if (!reply)
        co_return false;
    co_return readMarkRead(*reply);
}

QCoro::Task<bool> deleteNotifications(qint64 uid, QString credential, QList<qint64> ids)
{
    // Nothing to delete already counts as done, so the caller needs no check of its own.
    if (ids.isEmpty())
        co_return true;
    Json body{{"ids", rec::intList(ids)}};
    const std::optional<QString> reply = co_await postSecret("/notification/delete_ids", std::move(body), uid,
                                                             credential);
    // This endpoint's reply is judged as plain text, not as a map. An absent reply gives false,
    // the same as a refusal.
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace pm::api
