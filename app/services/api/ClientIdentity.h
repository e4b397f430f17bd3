// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IpOverride.h"
#include "PmHttpClient.h"

#include <QByteArray>
#include <QString>

class QNetworkRequest;
class QUrl;

namespace pm {

/// How the program shows itself to its server: the one place that builds its User-Agent and
/// routes a request through the address override. Every connection to the server goes through
/// here, the API client's, the transfers', the media proxy's and the image pipeline's alike;
/// outside requests (link previews, the browser, the update server) keep their own rules.
/// Thread-safe.
class ClientIdentity {
public:
    /// "Pellmar-Client/<version> (official, <stack>, <os>)".
    [[nodiscard]] static QString userAgentFor(const QString &version);
    /// The User-Agent of the version the API client read; the fallback version's until then.
    [[nodiscard]] static QByteArray userAgent();
    static void setVersion(const QString &version);

    /// A client for the program's own server: its requests carry the client's User-Agent (unless
    /// the caller gives one) and go through the address override of the moment.
    [[nodiscard]] static std::unique_ptr<HttpClient> serverClient(HttpTimeouts timeouts = {});
    [[nodiscard]] static bool carriedBy(const HttpClient &client);

    /// Sends the request to the address the override names for its host, keeping the URL's own
    /// host for the Host header and the TLS name check.
    static void applyOverride(QNetworkRequest &request, const QUrl &url,
                              const std::optional<AppHttpOverrides> &overrides);
};

} // namespace pm
