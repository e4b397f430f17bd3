// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoServiceHooks.h"

#include "SecurityNotice.h"
#include "ServerConnectionBanner.h"

#include "services/api/PmApiClient.h"

namespace pm {

void installInfoServiceHooks()
{
    auto &client = PmApiClient::instance();
    // The services are looked up at each call: tests and a reset may replace the instances.
    client.setBannerHooks({
        .reportSuccess = [] { ServerConnectionBanner::instance().reportSuccess(); },
        .isProbing = [] { return ServerConnectionBanner::instance().probing(); },
        .startProbe =
            [](std::function<QCoro::Task<bool>()> retry) {
                ServerConnectionBanner::instance().startProbe(std::move(retry));
            },
    });
    client.setTransportNoticeHooks({
        .checkTransport =
            [](const std::optional<ServerEntry> &entry, const QString &baseUrl) {
                SecurityNotice::instance().checkTransport(entry && entry->useHttps, baseUrl);
            },
        .clearHttpsFallback = [] { SecurityNotice::instance().clearHttpsFallback(); },
    });
}

} // namespace pm
