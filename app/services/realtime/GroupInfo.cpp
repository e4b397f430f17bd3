// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupInfo.h"

#include "core/Json.h"
#include "services/api/GroupsApi.h"
#include "services/api/PmApiClient.h"

#include <QUrl>

#include <stdexcept>

namespace pm::api {

// Two failures stay apart here: a body that is not JSON throws, while JSON that readGroupRow
// cannot use gives an empty list. A good reply always gives exactly one map.
QList<Json> readGroupInfo(const QByteArray &body)
{
    QString why;
    const auto decoded = json::parse(QByteArrayView(body), &why);
    if (!decoded)
        throw std::runtime_error("group info is not JSON: " + why.toStdString());
    std::optional<Json> info = readGroupRow(*decoded);
    if (!info)
        return {};
    return {std::move(*info)};
}

QCoro::Task<QList<Json>> getGroupInfo(QString baseUrl, QString gid)
{
    // Percent-encoding keeps the gid inside one path segment: "a/b" is requested as "a%2Fb", not
    // as two segments.
    const QString url = baseUrl + QStringLiteral("/group/group_info/")
        + QString::fromLatin1(QUrl::toPercentEncoding(gid));
    const HttpResponse response = co_await PmApiClient::instance().get(url);
    // Checked before the body is read, so an error reply is never parsed as a group row.
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error("Group search failed");
    co_return readGroupInfo(response.body);
}

} // namespace pm::api
