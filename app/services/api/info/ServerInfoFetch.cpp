// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerInfoFetch.h"

#include "FeatureFlags.h"
#include "core/Json.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <stdexcept>

namespace pm::api {

// Asks a server for its self-description and publishes the answer in two places, the client's
// serverInfo and the feature switches. A status other than 200 ends with nullopt, while a reply
// that does not parse or fit is thrown into the catch-all below.
QCoro::Task<std::optional<ServerInfo>> fetchServerInfo(QString base)
{
    auto &client = PmApiClient::instance();
    try {
        const HttpResponse response = co_await client.get(base + QStringLiteral("/info"));
        if (response.status != 200)
            co_return std::nullopt;
        QString why;
        const auto body = json::parse(QByteArrayView(response.body), &why);
        if (!body)
            throw std::runtime_error("reply is not JSON: " + why.toStdString());
        if (!body->is_object())
            throw std::runtime_error("reply is not a JSON object");
        auto info = ServerInfo::fromJson(*body, &why);
        if (!info)
            throw std::runtime_error(why.toStdString());
        // Both stores are filled only after the whole reply has been read, so a bad reply changes
        // neither.
        client.setServerInfo(std::make_shared<const ServerInfo>(*info));
        FeatureFlags::instance().update(info->features);
        co_return info;
    } catch (...) {
        appLogger().error(QStringLiteral("fetchServerInfo failed"), currentFailureText());
    }
    co_return std::nullopt;
}

} // namespace pm::api
