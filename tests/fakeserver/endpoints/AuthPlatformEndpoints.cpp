// SPDX-License-Identifier: GPL-3.0-or-later
// GET /.well-known/auth-config: the authentication platform's document. A test points the
// server's /info "external_auth_url" at this server to make it its own platform.
#include "FakeServer.h"

PM_FAKE_ENDPOINTS(authplatform)
{
    using namespace pm::fake;
    server.route("GET", QStringLiteral("/.well-known/auth-config"), [](FakeServer &s, const Request &) {
        const std::string base = s.httpUrl().toStdString();
        Json method = Json::object();
        method["id"] = "password";
        method["kind"] = "password";
        method["display_name"] = "Pellmar Auth";
        Json doc = Json::object();
        doc["issuer"] = base;
        doc["authorization_endpoint"] = base + "/authorize";
        doc["ticket_endpoint"] = base + "/ticket";
        doc["response_modes"] = Json::array({"bridge", "loopback"});
        doc["methods"] = Json::array({method});
        return Response::json(doc);
    });
}
