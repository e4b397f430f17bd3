// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope, the server's searches: /user/search over the accounts (names holding the
// keyword in any letter case, by uid; their signature lines from the table "user_signs",
// {uid: sign}) and /group/search over the "groups" table (names holding the keyword, by gid,
// paged by "offset" and "limit" with "has_more"). Both take at most 100 per request.
// A test scripts one keyword's reply in the table "search_scripts":
// {"<path>": {"<keyword>": {"delayMs": 0, "error": "CODE", "body": "raw reply text"}}}.
#include "GroupEndpoints.h"
#include "SignedRoute.h"

#include <algorithm>

namespace pm::fake {

namespace {

// Serves the user and group searches from the fake server's state. Each route reads the keyword
// and limits leniently, builds its standard reply from the accounts or the groups table, and
// passes that reply through scripted, which may replace or delay it for one path and keyword. The
// lookups read the tables at request time, so a test can change them between calls.
constexpr qint64 kMaxLimit = 100;

// Trimmed here once, so matching and script lookup use the same text; a script's key must
// therefore have no outer spaces.
QString keywordOf(const Json &inner)
{
    const auto it = inner.find("keyword");
    return it != inner.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

// An absent member or one that is not an integer, such as "20" as text, gives the fallback instead
// of a refusal.
qint64 intOr(const Json &inner, const char *key, qint64 fallback)
{
    const auto it = inner.find(key);
    return it != inner.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

// The scripted reply of this path and keyword, with the standard answer otherwise.
SecretReply scripted(FakeServer &server, const char *path, const QString &keyword, SecretReply standard)
{
    const Json &scripts = server.state().table(QStringLiteral("search_scripts"));
    if (!scripts.is_object() || !scripts.contains(path) || !scripts.at(path).is_object())
        return standard;
    const Json &byKeyword = scripts.at(path);
    const std::string key = keyword.toStdString();
    if (!byKeyword.contains(key))
        return standard;
    const Json &script = byKeyword.at(key);
    SecretReply reply = standard;
    if (script.contains("error"))
        reply = SecretReply::error(QString::fromStdString(script.value("error", std::string())));
    else if (script.contains("body"))
        reply = SecretReply::plain(QByteArray::fromStdString(script.value("body", std::string())));
    // Set for every script found, so one holding only delayMs sends the standard answer late.
    reply.delayMs = script.value("delayMs", 0);
    return reply;
}

// Empty when the table has no text for this uid, so a hit still carries a sign member.
std::string signOf(FakeServer &server, qint64 uid)
{
    const Json &signs = server.state().table(QStringLiteral("user_signs"));
    const std::string key = std::to_string(uid);
    if (!signs.is_object() || !signs.contains(key) || !signs.at(key).is_string())
        return {};
    return signs.at(key).get<std::string>();
}

bool flagOf(const Json &group, const char *key, bool fallback)
{
    const auto it = group.find(key);
    return it != group.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string textOf(const Json &group, const char *key)
{
    const auto it = group.find(key);
    return it != group.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

} // namespace pm::fake

PM_FAKE_ENDPOINTS(search)
{
    using namespace pm::fake;
    signedRoute(server, "/user/search", [](FakeServer &s, const Account &, const Json &inner) {
        const QString keyword = keywordOf(inner);
        // Absent gives 20, 0 gives 1 and 500 gives 100.
        const qint64 limit = std::clamp<qint64>(intOr(inner, "limit", 20), 1, kMaxLimit);
        Json hits = Json::array();
        for (const qint64 uid : s.state().accountUids()) {
            if (qint64(hits.size()) >= limit)
                break;
            const QString name = s.state().account(uid)->username;
            // The empty check is needed because contains() is true for an empty keyword, which
            // would list every account.
            if (keyword.isEmpty() || !name.contains(keyword, Qt::CaseInsensitive))
                continue;
            hits.push_back(Json{{"uid", uid}, {"username", name.toStdString()}, {"sign", signOf(s, uid)}});
        }
        return scripted(s, "/user/search", keyword, SecretReply::json(hits));
    });

    signedRoute(server, "/group/search", [](FakeServer &s, const Account &, const Json &inner) {
        const QString keyword = keywordOf(inner);
        const qint64 limit = std::clamp<qint64>(intOr(inner, "limit", 20), 1, kMaxLimit);
        const qint64 offset = std::max<qint64>(0, intOr(inner, "offset", 0));
        QList<qint64> found;
        const Json &groups = s.state().table(QStringLiteral("groups"));
        if (groups.is_object()) {
            for (auto it = groups.begin(); it != groups.end(); ++it) {
                const QString name = QString::fromStdString(textOf(it.value(), "name"));
                if (!keyword.isEmpty() && name.contains(keyword, Qt::CaseInsensitive))
                    found.append(QString::fromStdString(it.key()).toLongLong());
            }
        }
        // The table is walked in the text order of its keys, where "10" comes before "9"; sorting
        // the numbers gives the paging a gid order.
        std::sort(found.begin(), found.end());
        Json page = Json::array();
        // An offset past the last hit gives an empty page, not an error.
        for (qint64 i = offset; i < qint64(found.size()) && i < offset + limit; ++i) {
            const qint64 gid = found.at(i);
            // Turns the number back into a key, so the table's keys must be plain decimal gids;
            // at() throws on a key it cannot find.
            const Json &g = groups.at(std::to_string(gid));
            // A group that does not set the two flags is reported as open to direct joining and
            // without review.
            page.push_back(Json{{"gid", gid},
                                {"groupname", textOf(g, "name")},
                                {"introduction", textOf(g, "introduction")},
                                {"member_count", groupMemberUids(s, gid).size()},
                                {"allow_direct_join", flagOf(g, "allow_direct_join", true)},
                                {"require_review", flagOf(g, "require_review", false)}});
        }
        // With 25 hits and limit 20, offset 0 gives 20 < 25, so more follow; offset 20 gives 40 <
        // 25, so none do.
        const bool more = offset + limit < qint64(found.size());
        return scripted(s, "/group/search", keyword, SecretReply::json(Json{{"groups", page}, {"has_more", more}}));
    });
}
