// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupInfo.h"

#include "core/Json.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"

#include <QUrl>

#include <stdexcept>

namespace pm::api {

namespace {

constexpr size_t kGroupRowSize = 9;

// A JSON array, or a text holding one; numbers inside become integers.
Json readMembers(const Json &value)
{
    Json list = Json::array();
    if (value.is_array()) {
        list = value;
    } else if (value.is_string()) {
        const auto parsed = json::parse(QString::fromStdString(value.get<std::string>()));
        if (parsed && parsed->is_array())
            list = *parsed;
    }
    for (Json &member : list) {
        if (member.is_number()) {
            if (const auto whole = parseLooseInt(member))
                member = *whole;
        }
    }
    return list;
}

} // namespace

QList<Json> readGroupInfo(const QByteArray &body)
{
    QString why;
    const auto decoded = json::parse(QByteArrayView(body), &why);
    if (!decoded)
        throw std::runtime_error("group info is not JSON: " + why.toStdString());
    if (!decoded->is_array() || decoded->size() < kGroupRowSize)
        return {};
    const Json &row = *decoded;
    Json info = Json::object();
    info["gid"] = row[0];
    info["creater"] = row[1];
    info["groupname"] = row[2];
    info["members"] = readMembers(row[3]);
    info["enter_hint"] = row[5];
    info["introduction"] = row[6];
    info["allow_direct_join"] = row[7];
    info["require_review"] = row[8];
    return {info};
}

QCoro::Task<QList<Json>> getGroupInfo(QString baseUrl, QString gid)
{
    const QString url = baseUrl + QStringLiteral("/group/group_info/")
        + QString::fromLatin1(QUrl::toPercentEncoding(gid));
    const HttpResponse response = co_await PmApiClient::instance().get(url);
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error("Group search failed");
    co_return readGroupInfo(response.body);
}

} // namespace pm::api
