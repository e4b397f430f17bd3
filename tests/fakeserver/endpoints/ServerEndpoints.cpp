// SPDX-License-Identifier: GPL-3.0-or-later
// What a server says about itself: GET /info and GET /get_rsa_pub.
#include "FakeServer.h"

PM_FAKE_ENDPOINTS(server)
{
    using namespace pm::fake;
    server.route("GET", QStringLiteral("/info"),
                 [](FakeServer &s, const Request &) { return Response::json(s.info()); });
    server.route("GET", QStringLiteral("/get_rsa_pub"),
                 [](FakeServer &s, const Request &) { return Response::text(s.publicKeyPem().toLatin1()); });
}
