// SPDX-License-Identifier: GPL-3.0-or-later
// GET /group/group_info/<gid>: one positional row from the "groups" table, keyed by the gid as
// text: {"name", "creator", "members", "enter_hint", "introduction", "allow_direct_join",
// "require_review"}. "members" is served as stored (an array, or a text holding one). An unknown
// group is a 404.
#include "FakeServer.h"

PM_FAKE_ENDPOINTS(groupInfo)
{
    using namespace pm::fake;
    server.prefixRoute("GET", QStringLiteral("/group/group_info/"), [](FakeServer &s, const Request &r) {
        const std::string gid = r.path.mid(QStringLiteral("/group/group_info/").size()).toStdString();
        const Json &groups = s.state().table(QStringLiteral("groups"));
        if (!groups.is_object() || !groups.contains(gid))
            return Response::text("Group not found", 404);
        const Json &g = groups.at(gid);
        Json row = Json::array();
        row.push_back(gid);
        row.push_back(g.value("creator", Json(0)));
        row.push_back(g.value("name", Json("")));
        row.push_back(g.value("members", Json::array()));
        row.push_back(0); // the group's creation time, which clients do not read
        row.push_back(g.value("enter_hint", Json("")));
        row.push_back(g.value("introduction", Json("")));
        row.push_back(g.value("allow_direct_join", Json(true)));
        row.push_back(g.value("require_review", Json(false)));
        return Response::json(row);
    });
}
