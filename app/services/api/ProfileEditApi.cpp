// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileEditApi.h"

#include "PmApiClient.h"
#include "core/Json.h"

namespace pm::api {

namespace {

// Turns a profile edit into one POST carrying the uid and password, and reduces the reply to a
// bool. The public functions pack their values into a JSON object and hand it to post, which
// awaits PmApiClient::secretPost and lets isTrueResponse judge the optional reply. The
// single-field edits return post's task directly; its by-value parameters keep the data in the
// coroutine frame while the request runs.
QCoro::Task<bool> post(QString path, Json fields, qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await PmApiClient::instance().secretPost(std::move(path), std::move(fields),
                                                                                     uid, std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

Json one(const char *key, Json value)
{
    Json fields = Json::object();
    fields[key] = std::move(value);
    return fields;
}

} // namespace

QCoro::Task<bool> changeSign(qint64 uid, QString password, QString sign)
{
    return post(QStringLiteral("/auth/change_sign"), one("new_sign", json::toStd(sign)), uid, std::move(password));
}

QCoro::Task<bool> changeIntroduction(qint64 uid, QString password, QString introduction)
{
    return post(QStringLiteral("/auth/change_introduction"), one("new_introduction", json::toStd(introduction)), uid,
                std::move(password));
}

QCoro::Task<bool> changeEmail(qint64 uid, QString password, QString email)
{
    return post(QStringLiteral("/auth/change_email"), one("new_email", json::toStd(email)), uid, std::move(password));
}

QCoro::Task<bool> changePublicEmail(qint64 uid, QString password, bool publicEmail)
{
    return post(QStringLiteral("/auth/change_public_email"), one("public_email", publicEmail), uid,
                std::move(password));
}

QCoro::Task<bool> changePrivacy(qint64 uid, QString password, std::optional<bool> showReadStatus,
                                std::optional<bool> showOnlineStatus)
{
    if (!showReadStatus && !showOnlineStatus)
        co_return false;
    Json fields = Json::object();
    // Tests presence, not the value: an optional holding false is still sent, as
    // "show_read_status": false.
    if (showReadStatus)
        fields["show_read_status"] = *showReadStatus;
    if (showOnlineStatus)
        fields["show_online_status"] = *showOnlineStatus;
    // The early co_return makes this function a coroutine, so it awaits post instead of returning
    // its task.
    co_return co_await post(QStringLiteral("/auth/change_privacy"), std::move(fields), uid, std::move(password));
}

QCoro::Task<bool> uploadUserAvatar(qint64 uid, QString password, QByteArray picture)
{
    // JSON strings hold text, not arbitrary bytes. Base64 makes the picture plain ASCII at about a
    // third more size: 4 bytes become 8 characters.
    return post(QStringLiteral("/avatar/upload_user_avatar"), one("pic", picture.toBase64().toStdString()), uid,
                std::move(password));
}

} // namespace pm::api
