// SPDX-License-Identifier: GPL-3.0-or-later
// The forums: plain GET reads and, inside the envelope, /forum/ calls of the fake's accounts.
// Roles are integers (100 and above the owner, 50 to 99 an admin, below 50 a member); every change
// is refused by role, as the server does, whatever the client offered:
//   edit_forum, pin_post, add_member, remove_member   role 50 or more; a member's role only
//                                                     below the caller's, never the owner's row
//   remove_forum, change_member_role                  role 100 or more
//   create_forum                                      queued for review once per request_id
//   remove_post                                       the author, or role 50 or more
//   remove_comment                                    the author, role 50 or more, or a site admin
//   send_post                                         members; comment: members or site admins
//   get_approving_forum_list                          admin or root accounts
// A refusal answers "False". Comments are keyed by their send second, the next free one.
//   GET  /forum/get_forum_list            [[fid, name, owner, created_at, description], ...]
//   GET  /forum/get_post/<fid>/<pid>      the post map, {} when there is none
//   GET  /forum/get_post_list/<fid>       {post_rows, pinned_pid, has_more, next_before_pid}, newest
//                                         first, before_pid and limit read; 404 for no forum
//   GET  /forum/get_all_comments/<f>/<p>  {second: [uid, content]}; 404 for no post
//   GET  /forum/search                    {forums: [{fid, forum_name, introduction}], posts: maps}
//                                         whose texts hold the query
#include "ForumEndpoints.h"
#include "SignedRoute.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace pm::fake {

namespace {

// The forum table is built on first use: a table that is not yet an object gets the starting
// counters and empty maps, and later calls return it untouched. The functions here go through this
// one, so none of them needs a set-up step before it. The maps are keyed by ids written as text,
// because JSON object keys are strings.
Json &root(FakeServer &server)
{
    Json &t = server.state().table(QStringLiteral("forums"));
    if (!t.is_object())
        t = Json{{"next_fid", 1},
                 {"next_pid", 1},
                 {"next_qid", 1},
                 {"forums", Json::object()},
                 {"members", Json::object()},
                 {"posts", Json::object()},
                 {"comments", Json::object()},
                 {"review", Json::object()}};
    return t;
}

std::string key(qint64 n) { return std::to_string(n); }
// The slash keeps the pairs apart: forum 1 with post 23 gives "1/23" and forum 12 with post 3
// gives "12/3", while bare digits would give "123" for both.
std::string commentsKey(qint64 fid, qint64 pid) { return key(fid) + "/" + key(pid); }

// Hands out the counter's present value and stores the next one, so the first call returns 1 and
// leaves 2. Counters are not wound back when something is removed, so an id is not given out
// twice. Posts of different forums share "next_pid", which makes a pid unique across forums.
qint64 nextId(FakeServer &server, const char *counter)
{
    Json &r = root(server);
    const qint64 id = r[counter].get<qint64>();
    r[counter] = id + 1;
    return id;
}

// The pointer leads into the stored table, so writing through it changes the forum. It is null for
// an unknown fid, and the lookup uses find so that asking does not create an entry.
Json *forum(FakeServer &server, qint64 fid)
{
    Json &forums = root(server)["forums"];
    const auto it = forums.find(key(fid));
    return it == forums.end() ? nullptr : &*it;
}

// Creates an empty list for a fid that has none, whether or not the forum exists; callers that
// must tell the two apart ask forum() first.
Json &postsOf(FakeServer &server, qint64 fid)
{
    Json &list = root(server)["posts"][key(fid)];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The forum is checked first, so a post counts as gone once its forum is, and a lookup with an
// unknown fid leaves no empty list behind. The pointer leads into the stored array: adding or
// removing a post of that forum may invalidate it, so it must not be kept across such a change.
Json *post(FakeServer &server, qint64 fid, qint64 pid)
{
    if (!forum(server, fid))
        return nullptr;
    for (Json &p : postsOf(server, fid)) {
        if (p["pid"] == pid)
            return &p;
    }
    return nullptr;
}

// A post without comments gets an empty map here, so callers can iterate, count and insert without
// a null check. It does not check that the post exists.
Json &commentsOf(FakeServer &server, qint64 fid, qint64 pid)
{
    Json &map = root(server)["comments"][commentsKey(fid, pid)];
    if (!map.is_object())
        map = Json::object();
    return map;
}

// Folds "not a member" into -1, below the lowest real role of 0. Callers can then test membership
// with < 0 and rank with >= on one number, and an unknown forum reads as not being a member.
qint64 role(FakeServer &server, qint64 fid, qint64 uid) { return forumRole(server, fid, uid).value_or(-1); }

// A missing field and one of another type both give none: 7 is read, while "7" and 7.0 are not.
// Handlers turn that into a refusal instead of letting get() throw on client input.
std::optional<qint64> integer(const Json &inner, const char *name)
{
    const auto it = inner.find(name);
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// A missing field and a non-string both read as an empty string, so a handler that requires the
// text has to test for emptiness itself.
QString text(const Json &inner, const char *name)
{
    const auto it = inner.find(name);
    return it != inner.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

SecretReply verdict(bool ok) { return SecretReply::plain(ok ? "True" : "False"); }

Json forumRow(const Json &f, qint64 fid)
{
    return Json::array({fid, f["name"], f["owner"], f["created_at"], f["description"]});
}

// The order is relied on by the post list, which reads the pid back from index 1 for
// next_before_pid.
Json postRow(const Json &p, qint64 fid)
{
    return Json::array({fid, p["pid"], p["title"], p["author"], p["content"], p["send_time"], p["attachments"]});
}

Json postMap(FakeServer &server, const Json &p, qint64 fid)
{
    const Json &comments = commentsOf(server, fid, p["pid"].get<qint64>());
    Json last = nullptr;
    // last stays null for a post without comments, and goes out as a JSON null.
    if (!comments.empty()) {
        std::string newest;
        for (auto it = comments.begin(); it != comments.end(); ++it) {
            // Keys are compared as numbers, since as text "9" would come after "10". The empty
            // check comes first because stoll throws on an empty string.
            if (newest.empty() || std::stoll(it.key()) > std::stoll(newest))
                newest = it.key();
        }
        // The map is const here, and a const operator[] requires the key to exist; newest was
        // taken from the map itself, so it does. Each value is [uid, content], and the key is the
        // send second, sent as text.
        last = Json{{"uid", comments[newest][0]}, {"content", comments[newest][1]}, {"time_stamp", newest}};
    }
    const std::optional<qint64> pinned = pinnedPost(server, fid);
    return Json{{"pid", p["pid"]},
                {"fid", fid},
                {"title", p["title"]},
                {"content", p["content"]},
                {"creater", p["author"]},
                {"send_time", p["send_time"]},
                {"attachments", p["attachments"]},
                {"is_pinned", pinned && *pinned == p["pid"].get<qint64>()},
                {"comment_count", comments.size()},
                {"last_comment", last}};
}

/// "<a>/<b>" after prefix as two integers.
std::optional<std::pair<qint64, qint64>> twoIds(const QString &rest)
{
    const QStringList parts = rest.split(u'/');
    // Empty parts count: "3/7" gives two parts, while "3" gives one and "3/7/" gives three, and
    // both of those are refused.
    if (parts.size() != 2)
        return std::nullopt;
    bool a = false;
    bool b = false;
    const qint64 first = parts[0].toLongLong(&a);
    const qint64 second = parts[1].toLongLong(&b);
    // Both parts must be whole numbers, so "3/x" and "3/" yield none instead of an id of 0.
    if (!a || !b)
        return std::nullopt;
    return std::pair(first, second);
}

// A non-member has role -1 and so fails the same comparison; no separate membership check is
// needed before it.
bool isManager(FakeServer &server, qint64 fid, qint64 uid) { return role(server, fid, uid) >= kForumAdmin; }

/// Site admins and root may comment anywhere and remove any comment.
bool isSiteAdmin(const Account &account)
{
    return account.role == QLatin1String("admin") || account.role == QLatin1String("root");
}

} // namespace

// The forum row and the owner's membership are written together. Rights are read from the
// membership role, not from the row's "owner" field, so without the second step the owner could
// not edit or remove the forum.
qint64 addForum(FakeServer &server, qint64 owner, const QString &name, const QString &description, qint64 createdAt)
{
    const qint64 fid = nextId(server, "next_fid");
    root(server)["forums"][key(fid)] = Json{{"name", name.toStdString()},
                                            {"owner", owner},
                                            {"created_at", createdAt},
                                            {"description", description.toStdString()},
                                            {"pinned", nullptr}};
    setForumRole(server, fid, owner, kForumOwner);
    return fid;
}

// Replaces the whole membership row, so a change of role also writes the fixed joined_at again. A
// negative role erases the row, and erasing one that is not there does nothing. No rights are
// checked here; the routes do that before calling.
void setForumRole(FakeServer &server, qint64 fid, qint64 uid, qint64 newRole)
{
    Json &members = root(server)["members"][key(fid)];
    if (!members.is_object())
        members = Json::object();
    if (newRole < 0)
        members.erase(key(uid));
    else
        members[key(uid)] = Json{{"role", newRole}, {"joined_at", 1'700'000'000}};
}

std::optional<qint64> forumRole(FakeServer &server, qint64 fid, qint64 uid)
{
    const Json &members = root(server)["members"][key(fid)];
    // Asking with [] leaves a null entry for a forum that had no members map, and that counts as
    // no membership. Code that walks "members" must therefore accept null values as well as
    // objects.
    if (!members.is_object())
        return std::nullopt;
    const auto it = members.find(key(uid));
    if (it == members.end())
        return std::nullopt;
    return (*it)["role"].get<qint64>();
}

// Appends without checking that the forum or the author exists, so the caller must pass a valid
// fid. The pid comes from the shared counter, which makes a higher pid the later post.
qint64 addForumPost(FakeServer &server, qint64 fid, qint64 author, const QString &title, const QString &content,
                    qint64 sendTime, const Json &attachments)
{
    const qint64 pid = nextId(server, "next_pid");
    postsOf(server, fid)
        .push_back(Json{{"pid", pid},
                        {"title", title.toStdString()},
                        {"author", author},
                        {"content", content.toStdString()},
                        {"send_time", sendTime},
                        {"attachments", attachments}});
    return pid;
}

QString addForumComment(FakeServer &server, qint64 fid, qint64 pid, qint64 author, const QString &content,
                        qint64 sendTime)
{
    Json &comments = commentsOf(server, fid, pid);
    qint64 second = sendTime;
    // The second is the comment's identity, so a taken one is stepped over: with 1700000200 and
    // 1700000201 in use, a comment sent at 1700000200 is stored under 1700000202. Without this the
    // new comment would overwrite the old one.
    while (comments.contains(key(second)))
        ++second;
    comments[key(second)] = Json::array({author, content.toStdString()});
    return QString::number(second);
}

bool hasForumPost(FakeServer &server, qint64 fid, qint64 pid) { return post(server, fid, pid) != nullptr; }

bool hasForum(FakeServer &server, qint64 fid) { return forum(server, fid) != nullptr; }

// An unknown forum and a forum with nothing pinned both give none; the field starts as null and
// becomes an integer once a post is pinned.
std::optional<qint64> pinnedPost(FakeServer &server, qint64 fid)
{
    const Json *f = forum(server, fid);
    if (!f || !(*f)["pinned"].is_number_integer())
        return std::nullopt;
    return (*f)["pinned"].get<qint64>();
}

QStringList commentKeys(FakeServer &server, qint64 fid, qint64 pid)
{
    QStringList out;
    for (auto it = commentsOf(server, fid, pid).begin(); it != commentsOf(server, fid, pid).end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// Only files the request: no forum exists until approveForumRequest turns it into one. The name is
// stored as given, so checking for an empty one is up to the caller.
qint64 queueForumRequest(FakeServer &server, qint64 creator, const QString &name, const QString &introduction,
                         const QString &type)
{
    const qint64 qid = nextId(server, "next_qid");
    root(server)["review"][key(qid)] = Json{{"creater", creator},
                                            {"forumname", name.toStdString()},
                                            {"introduction", introduction.toStdString()},
                                            {"type", type.toStdString()}};
    return qid;
}

std::optional<qint64> approveForumRequest(FakeServer &server, qint64 qid)
{
    // Taking the request out of the queue before adding the forum means that approving the same
    // number twice yields one forum; the second call finds nothing and returns none.
    const std::optional<Json> request = takeForumRequest(server, qid);
    if (!request)
        return std::nullopt;
    return addForum(server, (*request)["creater"].get<qint64>(),
                    QString::fromStdString((*request)["forumname"].get<std::string>()),
                    QString::fromStdString((*request)["introduction"].get<std::string>()));
}

std::optional<Json> takeForumRequest(FakeServer &server, qint64 qid)
{
    Json &review = root(server)["review"];
    const auto it = review.find(key(qid));
    if (it == review.end())
        return std::nullopt;
    // Copied before the erase, which destroys the stored element and invalidates the iterator.
    Json request = *it;
    review.erase(it);
    return request;
}

QList<qint64> queuedForumRequests(FakeServer &server)
{
    QList<qint64> out;
    for (auto it = root(server)["review"].begin(); it != root(server)["review"].end(); ++it)
        out.append(std::stoll(it.key()));
    // The map's keys are text, and in text order 10 would come before 2; sorting the numbers gives
    // the order in which the requests were queued.
    std::sort(out.begin(), out.end());
    return out;
}

PM_FAKE_ENDPOINTS(forums)
{
    server.route("GET", QStringLiteral("/forum/get_forum_list"), [](FakeServer &s, const Request &) {
        Json rows = Json::array();
        for (auto it = root(s)["forums"].begin(); it != root(s)["forums"].end(); ++it)
            rows.push_back(forumRow(it.value(), std::stoll(it.key())));
        return Response::json(rows);
    });
    // A malformed path, an unknown forum and an unknown post all end in the same empty object with
    // the default status, unlike the comment and list reads, which answer 404.
    server.prefixRoute("GET", QStringLiteral("/forum/get_post/"), [](FakeServer &s, const Request &r) {
        const auto ids = twoIds(r.path.mid(QStringLiteral("/forum/get_post/").size()));
        const Json *p = ids ? post(s, ids->first, ids->second) : nullptr;
        return Response::json(p ? postMap(s, *p, ids->first) : Json::object());
    });
    server.prefixRoute("GET", QStringLiteral("/forum/get_post_list/"), [](FakeServer &s, const Request &r) {
        bool ok = false;
        const qint64 fid = r.path.mid(QStringLiteral("/forum/get_post_list/").size()).toLongLong(&ok);
        if (!ok || !forum(s, fid))
            return Response::text("no such forum", 404);
        // A limit that is missing, unreadable, zero or negative becomes 1, so a page has room for
        // at least one row.
        const qint64 limit = std::max<qint64>(1, r.query.queryItemValue(QStringLiteral("limit")).toLongLong());
        bool bounded = false;
        // bounded turns true only when before_pid reads as a number; without it the listing starts
        // at the newest post.
        const qint64 before = r.query.queryItemValue(QStringLiteral("before_pid")).toLongLong(&bounded);
        // A copy, so that sorting newest first leaves the stored order alone.
        Json all = postsOf(s, fid);
        std::sort(all.begin(), all.end(), [](const Json &a, const Json &b) { return a["pid"] > b["pid"]; });
        Json rows = Json::array();
        bool more = false;
        for (const Json &p : all) {
            // The bound is exclusive, so a client can send back next_before_pid and not get the
            // last row again. With pids 1 to 5 and a limit of 2, the first page holds 5 and 4 and
            // gives 4; before_pid=4 then gives 3 and 2.
            if (bounded && p["pid"].get<qint64>() >= before)
                continue;
            // Tested before adding a row, so has_more is set only when a further matching post was
            // really found. A page that is exactly full with nothing behind it reports false.
            if (qint64(rows.size()) == limit) {
                more = true;
                break;
            }
            rows.push_back(postRow(p, fid));
        }
        const std::optional<qint64> pinned = pinnedPost(s, fid);
        Json body{{"post_rows", rows},
                  {"pinned_pid", pinned ? Json(*pinned) : Json(nullptr)},
                  {"has_more", more},
                  {"next_before_pid", rows.empty() ? Json(nullptr) : rows.back()[1]}};
        return Response::json(body);
    });
    server.prefixRoute("GET", QStringLiteral("/forum/get_all_comments/"), [](FakeServer &s, const Request &r) {
        const auto ids = twoIds(r.path.mid(QStringLiteral("/forum/get_all_comments/").size()));
        // The check has to come before commentsOf, which would create an empty map for a post that
        // does not exist and so hide the 404.
        if (!ids || !post(s, ids->first, ids->second))
            return Response::text("no such post", 404);
        return Response::json(commentsOf(s, ids->first, ids->second));
    });
    server.route("GET", QStringLiteral("/forum/search"), [](FakeServer &s, const Request &r) {
        const QString query = r.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
        Json forums = Json::array();
        Json posts = Json::array();
        for (auto it = root(s)["forums"].begin(); it != root(s)["forums"].end(); ++it) {
            const qint64 fid = std::stoll(it.key());
            const QString name = QString::fromStdString(it.value()["name"].get<std::string>());
            const QString intro = QString::fromStdString(it.value()["description"].get<std::string>());
            // The match is case-sensitive and on substrings. A missing query reads as empty, which
            // matches every forum and post.
            if (name.contains(query) || intro.contains(query))
                forums.push_back(Json{
                    {"fid", fid}, {"forum_name", it.value()["name"]}, {"introduction", it.value()["description"]}});
            // Posts are searched whether or not their forum matched, so a hit may come from a
            // forum that is absent from the "forums" list.
            for (const Json &p : postsOf(s, fid)) {
                const QString title = QString::fromStdString(p["title"].get<std::string>());
                const QString content = QString::fromStdString(p["content"].get<std::string>());
                if (title.contains(query) || content.contains(query))
                    posts.push_back(postMap(s, p, fid));
            }
        }
        return Response::json(Json{{"forums", forums}, {"posts", posts}});
    });

    auto route = [&server](const char *path, SignedAnswer answer) { signedRoute(server, path, std::move(answer)); };
    route("/forum/my_memberships", [](FakeServer &s, const Account &me, const Json &) {
        Json rows = Json::array();
        for (auto it = root(s)["members"].begin(); it != root(s)["members"].end(); ++it) {
            // A forum whose members entry is null is passed over here, because find on a null
            // value returns end().
            if (const auto found = it.value().find(key(me.uid)); found != it.value().end())
                rows.push_back(Json::array({std::stoll(it.key()), (*found)["role"]}));
        }
        return SecretReply::json(rows);
    });
    // The caller's own membership is not asked for: any account may list the members of an
    // existing forum.
    route("/forum/members", [](FakeServer &s, const Account &, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        if (!fid || !forum(s, *fid))
            return verdict(false);
        Json rows = Json::array();
        const Json &members = root(s)["members"][key(*fid)];
        for (auto it = members.begin(); it != members.end(); ++it)
            rows.push_back(Json::array({*fid, std::stoll(it.key()), it.value()["role"], it.value()["joined_at"]}));
        return SecretReply::json(rows);
    });
    route("/forum/join", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        if (!fid || !forum(s, *fid))
            return verdict(false);
        // Joining again answers "True" but must not touch the row; without this check an owner or
        // admin who joins once more would drop to role 0.
        if (!forumRole(s, *fid, me.uid))
            setForumRole(s, *fid, me.uid, kForumMember);
        return verdict(true);
    });
    route("/forum/leave", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        // The owner cannot leave the forum; it would be left without one.
        if (!fid || role(s, *fid, me.uid) < 0 || role(s, *fid, me.uid) >= kForumOwner)
            return verdict(false);
        setForumRole(s, *fid, me.uid, -1);
        return verdict(true);
    });
    // The members go with the forum, so later role checks on this fid give -1 and are refused.
    route("/forum/remove_forum", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        if (!fid || role(s, *fid, me.uid) < kForumOwner)
            return verdict(false);
        root(s)["forums"].erase(key(*fid));
        root(s)["members"].erase(key(*fid));
        root(s)["posts"].erase(key(*fid));
        return verdict(true);
    });
    route("/forum/edit_forum", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        if (!fid || !isManager(s, *fid, me.uid))
            return verdict(false);
        // A forum keeps a name: an emptied one is refused.
        if (text(inner, "forum_name").trimmed().isEmpty())
            return verdict(false);
        // Dereferenced without a null check: this relies on a manager's membership existing only
        // beside its forum row, which addForum and remove_forum write and erase together.
        Json &f = *forum(s, *fid);
        f["name"] = text(inner, "forum_name").toStdString();
        // Both texts are replaced on each edit, so a request without an introduction clears the
        // description.
        f["description"] = text(inner, "introduction").toStdString();
        return verdict(true);
    });
    route("/forum/create_forum", [](FakeServer &s, const Account &me, const Json &inner) {
        const QString name = text(inner, "forum_name").trimmed();
        if (name.isEmpty())
            return verdict(false);
        // One request per request id: a repeated Publish asks for the same forum again.
        const QString requestId = text(inner, "request_id");
        if (!requestId.isEmpty()) {
            // This map is not among root()'s starting values, so it is created when the first
            // request id arrives.
            Json &seen = root(s)["request_ids"];
            if (!seen.is_object())
                seen = Json::object();
            // The uid is part of the key, so two accounts may use the same request id: account 5
            // sending "a1" is remembered as "5/a1". Sending it again answers "True" without
            // queueing a second request. A request refused for its empty name has not reached this
            // point and does not use up its id.
            const std::string seenKey = key(me.uid) + "/" + requestId.toStdString();
            if (seen.contains(seenKey))
                return verdict(true);
            seen[seenKey] = true;
        }
        queueForumRequest(s, me.uid, name, text(inner, "introduction"));
        return verdict(true);
    });
    route("/forum/add_member", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> target = integer(inner, "target_uid");
        if (!fid || !target || !isManager(s, *fid, me.uid) || !s.state().account(*target))
            return verdict(false);
        // An invitation never changes a member's role, and never grants the inviter's rank.
        const qint64 newRole = integer(inner, "role").value_or(kForumMember);
        // The new role must lie strictly below the caller's: an admin of role 50 may give 0 to 49,
        // the owner 0 to 99. Someone who is already a member is refused, and a negative role is
        // refused because setForumRole would take it as a removal.
        if (role(s, *fid, *target) >= 0 || newRole < 0 || newRole >= role(s, *fid, me.uid))
            return verdict(false);
        setForumRole(s, *fid, *target, newRole);
        return verdict(true);
    });
    route("/forum/remove_member", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> target = integer(inner, "target_uid");
        // The target must rank strictly below the caller. An admin of role 60 can remove one of
        // role 50, but two admins of role 50 cannot remove each other, and callers cannot remove
        // themselves.
        if (!fid || !target || !isManager(s, *fid, me.uid) || role(s, *fid, *target) < 0
            || role(s, *fid, *target) >= role(s, *fid, me.uid))
            return verdict(false);
        setForumRole(s, *fid, *target, -1);
        return verdict(true);
    });
    // The new role may equal the caller's, so an owner can raise a member to 100. That member then
    // counts as an owner and can no longer be changed through this call.
    route("/forum/change_member_role", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> target = integer(inner, "target_uid");
        const std::optional<qint64> newRole = integer(inner, "new_role");
        // Only the owner re-roles, never the owner's own row, and never above the owner's rank.
        if (!fid || !target || !newRole || role(s, *fid, me.uid) < kForumOwner || role(s, *fid, *target) < 0
            || role(s, *fid, *target) >= kForumOwner || *newRole < 0 || *newRole > role(s, *fid, me.uid))
            return verdict(false);
        setForumRole(s, *fid, *target, *newRole);
        return verdict(true);
    });
    route("/forum/send_post", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        if (!fid || role(s, *fid, me.uid) < 0)
            return verdict(false);
        // The hashes in the order sent; a file the store holds (an upload) lends its name, size
        // and type, any other hash stands for itself.
        Json files = Json::array();
        if (const auto it = inner.find("attachments"); it != inner.end() && it->is_array()) {
            const Json &store = s.state().table(QStringLiteral("files"));
            for (const Json &hash : *it) {
                // Entries that are not strings are skipped and the post is still made; the
                // remaining hashes keep their order.
                if (!hash.is_string())
                    continue;
                Json file{{"hash", hash}, {"file_name", hash}};
                // The files table may not be an object yet when nothing has been stored, so find
                // is called only on an object.
                if (const auto stored = store.is_object() ? store.find(hash.get<std::string>()) : store.end();
                    store.is_object() && stored != store.end()) {
                    file["file_name"] = stored->value("name", hash.get<std::string>());
                    // The size is read from the disk when the post is sent and stays in the post
                    // as a snapshot; QFileInfo gives 0 for a file that is not there.
                    file["size"] = QFileInfo(QString::fromStdString(stored->value("path", std::string()))).size();
                    file["mime_type"] = stored->value("mime", std::string("application/octet-stream"));
                }
                files.push_back(std::move(file));
            }
        }
        addForumPost(s, *fid, me.uid, text(inner, "title"), text(inner, "content"), QDateTime::currentSecsSinceEpoch(),
                     files);
        return verdict(true);
    });
    route("/forum/comment", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> pid = integer(inner, "pid");
        // A site admin passes without being a member, but the post must exist and the comment must
        // not be empty for them as well.
        if (!fid || !pid || !post(s, *fid, *pid) || text(inner, "comment").isEmpty()
            || (role(s, *fid, me.uid) < 0 && !isSiteAdmin(me)))
            return verdict(false);
        addForumComment(s, *fid, *pid, me.uid, text(inner, "comment"), QDateTime::currentSecsSinceEpoch());
        return verdict(true);
    });
    route("/forum/remove_comment", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> pid = integer(inner, "pid");
        // The comment is named by its key as a string; a send_time sent as a number reads as empty
        // and finds no comment.
        const std::string second = text(inner, "send_time").toStdString();
        if (!fid || !pid || !post(s, *fid, *pid))
            return verdict(false);
        Json &comments = commentsOf(s, *fid, *pid);
        const auto it = comments.find(second);
        // The end check must stay first, since the rest dereferences the iterator. Element 0 of a
        // comment is its author's uid.
        if (it == comments.end() || ((*it)[0] != me.uid && !isManager(s, *fid, me.uid) && !isSiteAdmin(me)))
            return verdict(false);
        comments.erase(second);
        return verdict(true);
    });
    route("/forum/pin_post", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> pid = integer(inner, "pid");
        // The post is looked up within this forum, so a pid from another forum is refused. It also
        // proves that the forum exists, which the write below depends on. A new pin replaces the
        // earlier one.
        if (!fid || !pid || !post(s, *fid, *pid) || !isManager(s, *fid, me.uid))
            return verdict(false);
        (*forum(s, *fid))["pinned"] = *pid;
        return verdict(true);
    });
    route("/forum/remove_post", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<qint64> fid = integer(inner, "fid");
        const std::optional<qint64> pid = integer(inner, "pid");
        Json *p = fid && pid ? post(s, *fid, *pid) : nullptr;
        // Site admins have no special right here, unlike with comments: a caller who is not the
        // author needs a forum role of 50 or more.
        if (!p || ((*p)["author"] != me.uid && !isManager(s, *fid, me.uid)))
            return verdict(false);
        Json &list = postsOf(s, *fid);
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Json &e) { return e["pid"] == *pid; }),
                   list.end());
        // Comments live in a map of their own and would otherwise outlast the post.
        root(s)["comments"].erase(commentsKey(*fid, *pid));
        return verdict(true);
    });
    route("/auth/mention_candidates", [](FakeServer &s, const Account &me, const Json &) {
        // Everyone who belongs to a forum the caller belongs to, the caller first.
        QList<qint64> uids{me.uid};
        for (auto it = root(s)["members"].begin(); it != root(s)["members"].end(); ++it) {
            if (!it.value().contains(key(me.uid)))
                continue;
            for (auto m = it.value().begin(); m != it.value().end(); ++m) {
                const qint64 uid = std::stoll(m.key());
                // Someone who shares several forums with the caller is listed once, at the place
                // of the first one found.
                if (!uids.contains(uid))
                    uids.append(uid);
            }
        }
        Json out = Json::array();
        for (qint64 uid : uids) {
            // Memberships can name a uid that has no account; such a uid is left out because there
            // is no username to offer.
            if (const Account *a = s.state().account(uid))
                out.push_back(Json{{"uid", uid}, {"username", a->username.toStdString()}});
        }
        return SecretReply::json(out);
    });
    route("/forum/get_approving_forum_list", [](FakeServer &s, const Account &me, const Json &) {
        if (me.role != QLatin1String("admin") && me.role != QLatin1String("root"))
            return verdict(false);
        // The copy matters: queue_num sits beside the numbered requests in the answer, and in the
        // stored map it would make queuedForumRequests fail, since stoll throws on it. With
        // requests 3 and 4 waiting, the answer has the keys "3", "4" and "queue_num", the last
        // being 2.
        Json body = root(s)["review"];
        body["queue_num"] = root(s)["review"].size();
        return SecretReply::json(body);
    });
}

} // namespace pm::fake
