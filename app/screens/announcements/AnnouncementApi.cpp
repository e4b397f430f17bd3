// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncementApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/SecretCall.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pm {

namespace {

/// The id as a number of seconds; none when it is not a decimal number.
std::optional<double> idSeconds(const QString &id)
{
    bool ok = false;
    const double seconds = id.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

} // namespace

qint64 announcementTimeMs(const Announcement &a)
{
    const double ms = idSeconds(a.id).value_or(0) * 1000.0;
    // Beyond what a date-time can hold it reads as the epoch.
    return std::fabs(ms) > 8.64e15 ? 0 : static_cast<qint64>(ms);
}

namespace api {

QList<Announcement> readAnnouncements(const QByteArray &body)
{
    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value || !value->is_object())
        throw std::runtime_error("the reply is not an object");
    QList<Announcement> out;
    out.reserve(static_cast<qsizetype>(value->size()));
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_object())
            throw std::runtime_error("an announcement is not an object");
        const auto sender = entry.find("sender");
        const auto content = entry.find("content");
        if (sender == entry.end() || !sender->is_number() || content == entry.end() || !content->is_string())
            throw std::runtime_error("an announcement lacks its sender or content");
        const double uid = sender->get<double>();
        if (!std::isfinite(uid) || std::fabs(uid) > 9.0e15)
            throw std::runtime_error("an announcement's sender is out of range");
        out.append({json::toQt(key), static_cast<qint64>(uid), json::toQt(content->get_ref<const std::string &>()),
                    std::nullopt});
    }
    // Newest first by the number the id is: comparing the texts would put "999" before "1000".
    std::stable_sort(out.begin(), out.end(), [](const Announcement &a, const Announcement &b) {
        const double x = idSeconds(a.id).value_or(0);
        const double y = idSeconds(b.id).value_or(0);
        return x != y ? x > y : a.id > b.id;
    });
    return out;
}

QCoro::Task<QList<Announcement>> getAnnouncements(QString baseUrl)
{
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(baseUrl
                                                                           + QStringLiteral("/announcement/query_all"));
        if (response.status != 200)
            throw std::runtime_error("query_all HTTP " + std::to_string(response.status));
        co_return readAnnouncements(response.body);
    } catch (...) {
        appLogger().error(QStringLiteral("getAnnouncements failed"), currentFailureText());
    }
    co_return QList<Announcement>{};
}

namespace {

QCoro::Task<bool> postChange(const char *path, Json body, qint64 uid, QString credential)
{
    const std::optional<QString> reply = co_await postSecret(path, std::move(body), uid, std::move(credential));
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace

QCoro::Task<bool> uploadAnnouncement(qint64 uid, QString credential, QString content)
{
    Json body = Json::object();
    body["content"] = content.toStdString();
    return postChange("/announcement/upload_announcement", std::move(body), uid, std::move(credential));
}

QCoro::Task<bool> editAnnouncement(qint64 uid, QString credential, QString id, QString content)
{
    Json body = Json::object();
    body["time_stamp"] = id.toStdString();
    body["content"] = content.toStdString();
    return postChange("/announcement/edit_announcement", std::move(body), uid, std::move(credential));
}

QCoro::Task<bool> deleteAnnouncement(qint64 uid, QString credential, QString id)
{
    Json body = Json::object();
    body["time_stamp"] = id.toStdString();
    return postChange("/announcement/delete_announcement", std::move(body), uid, std::move(credential));
}

} // namespace api

} // namespace pm
