// SPDX-License-Identifier: GPL-3.0-or-later
// What a server says about itself: GET /info and GET /get_rsa_pub.
#include "FakeServer.h"
#include "StickerEndpoints.h"

PM_FAKE_ENDPOINTS(server)
{
    using namespace pm::fake;
    server.route("GET", QStringLiteral("/info"), [](FakeServer &s, const Request &) {
        Json info = s.info();
        // The sticker limits the sticker endpoints enforce, unless a test named its own.
        const Json limits = StickerStore::of(s).limits();
        for (const auto &[key, value] : limits.items()) {
            if (!info.contains(key))
                info[key] = value;
        }
        return Response::json(info);
    });
    server.route("GET", QStringLiteral("/get_rsa_pub"),
                 [](FakeServer &s, const Request &) { return Response::text(s.publicKeyPem().toLatin1()); });
}
