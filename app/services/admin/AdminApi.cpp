// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/SecretCall.h"

namespace pm::api {

std::optional<ServerInfo> readServerSettingsReply(const std::optional<QString> &text)
{
    try {
        const std::optional<Json> map = PmApiClient::decodeJsonMap(text);
        if (!map)
            return std::nullopt;
        if (map->contains("error"))
            return std::nullopt;
        if (const Json *success = json::member(*map, "success");
            success && success->is_boolean() && !success->get<bool>())
            return std::nullopt;
        if (!json::member(*map, "server_name"))
            return std::nullopt;
        QString why;
        std::optional<ServerInfo> info = ServerInfo::fromJson(*map, &why);
        if (!info)
            appLogger().error(QStringLiteral("server_settings parse failed"), why);
        return info;
    } catch (...) {
        appLogger().error(QStringLiteral("server_settings parse failed"), currentFailureText());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<ServerInfo>> queryServerSettings(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/auth/server_settings/query", Json::object(), uid,
                                                             std::move(password));
    co_return readServerSettingsReply(reply);
}

QCoro::Task<std::optional<ServerInfo>> updateServerSettings(qint64 uid, QString password, Json body)
{
    const std::optional<QString> reply = co_await postSecret("/auth/server_settings/update", std::move(body), uid,
                                                             std::move(password));
    co_return readServerSettingsReply(reply);
}

QCoro::Task<bool> changeEmailVerify(qint64 uid, QString password, bool enabled, std::optional<QString> verifyEmail,
                                    std::optional<QString> emailPassword)
{
    Json body = Json::object();
    body["change_to"] = enabled;
    if (verifyEmail)
        body["verify_email"] = json::toStd(*verifyEmail);
    if (emailPassword)
        body["email_password"] = json::toStd(*emailPassword);
    const std::optional<QString> reply = co_await postSecret("/auth/change_email_verify", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> changeCaptcha(qint64 uid, QString password, bool enabled, QString provider,
                                std::optional<QString> siteKey, std::optional<QString> secret)
{
    Json body = Json::object();
    body["change_to"] = enabled;
    body["captcha_provider"] = json::toStd(provider);
    if (siteKey)
        body["captcha_site_key"] = json::toStd(*siteKey);
    if (secret)
        body["captcha_secret"] = json::toStd(*secret);
    const std::optional<QString> reply = co_await postSecret("/auth/change_captcha", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> changeRateLimits(qint64 uid, QString password, std::optional<Json> limits)
{
    Json body = Json::object();
    body["rate_limits"] = limits ? std::move(*limits) : Json(nullptr);
    const std::optional<QString> reply = co_await postSecret("/auth/change_rate_limits", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> approveForum(qint64 uid, QString password, qint64 queueNumber)
{
    Json body = Json::object();
    body["qid"] = queueNumber;
    const std::optional<QString> reply = co_await postSecret("/forum/approve_forum", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> rejectForum(qint64 uid, QString password, qint64 queueNumber, QString reason)
{
    Json body = Json::object();
    body["qid"] = queueNumber;
    const QString trimmed = reason.trimmed();
    if (!trimmed.isEmpty())
        body["reason"] = json::toStd(trimmed);
    const std::optional<QString> reply = co_await postSecret("/forum/reject_forum", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> uploadDefaultAvatar(qint64 uid, QString password, QString slot, QByteArray png)
{
    Json body = Json::object();
    body["type"] = json::toStd(slot);
    body["pic"] = png.toBase64().toStdString();
    const std::optional<QString> reply = co_await postSecret("/avatar/upload_default_avatar", std::move(body), uid,
                                                             std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace pm::api
