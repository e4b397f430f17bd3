// SPDX-License-Identifier: GPL-3.0-or-later
// GET /auth/username/<name>: the profile of the account with that user name, the empty
// object for an unknown one.
#include "FakeServer.h"

PM_FAKE_ENDPOINTS(usernames)
{
    using namespace pm::fake;
    server.prefixRoute("GET", QStringLiteral("/auth/username/"), [](FakeServer &s, const Request &r) {
        // The request path arrives decoded.
        const QString name = r.path.mid(QStringLiteral("/auth/username/").size());
        const Account *a = s.state().accountByName(name);
        if (!a)
            return Response::json(Json::object());
        Json p = Json::object();
        p["uid"] = a->uid;
        p["username"] = a->username.toStdString();
        p["email"] = "";
        // The account's role, as the server names it ("user", "admin", "root").
        p["stat"] = a->banned ? "banned" : a->role.toStdString();
        p["create_time"] = "2026-01-01 00:00:00";
        return Response::json(p);
    });
}
