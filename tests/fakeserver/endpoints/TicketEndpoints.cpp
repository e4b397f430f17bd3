// SPDX-License-Identifier: GPL-3.0-or-later
// The support tickets: the user's own list, the staff queue with scope, sort and filters, the
// detail with its conversation, creation, replies, the staff's status and meta changes and the
// two counts. Each answers {"success": true, ...} or {"success": false, "error": code}.
#include "TicketEndpoints.h"
#include "NotificationEndpoints.h"
#include "SignedRoute.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace pm::fake {

namespace {

// Keeps a support desk in memory and answers the ticket requests from it. Each path is registered
// through deskRoute, which records the request, then hands out a scripted reply if a test queued
// one, and otherwise runs the lambda given for that path. The lambdas find the server's one
// TicketDesk through TicketDesk::of, so tickets, restrictions and the desk's time are shared
// between paths and with the test. Changes to a ticket are dated by desk.now, which advance()
// moves on, and the queue's order rests on those dates.
bool isStaff(const Account &a) { return a.role == QLatin1String("admin") || a.role == QLatin1String("root"); }

SecretReply refusal(const char *code) { return SecretReply::json(Json{{"success", false}, {"error", code}}); }

// The position in the order is the rank: "urgent" is 0 and "low" is 3. A priority not in the
// order, the empty one included, gets 4 from the end iterator and so sorts after "low".
int priorityRank(const std::string &p)
{
    static const std::vector<std::string> order{"urgent", "high", "normal", "low"};
    const auto it = std::find(order.begin(), order.end(), p);
    return int(it - order.begin());
}

/// A restriction of the caller's writes, or none.
std::optional<SecretReply> restricted(FakeServer &s, const Account &caller)
{
    // The ban comes first, so a banned account that also has a restriction is answered
    // "account_banned".
    if (caller.banned)
        return refusal("account_banned");
    // value() gives an empty string for a uid without an entry, which reads as no restriction, and
    // adds nothing to the hash.
    const QString code = TicketDesk::of(s).restrictions.value(caller.uid);
    if (!code.isEmpty())
        return SecretReply::json(Json{{"success", false}, {"error", code.toStdString()}});
    return std::nullopt;
}

// Turns the sent hashes into the objects a ticket stores: ["a", 5, "b"] becomes [{"hash": "a"},
// {"hash": "b"}]. Entries that are not strings are dropped and so do not count towards the
// attachment limit. A missing or non-array field gives an empty array.
Json attachmentsOf(const Json &inner)
{
    Json out = Json::array();
    const auto it = inner.find("attachments");
    if (it == inner.end() || !it->is_array())
        return out;
    for (const Json &h : *it) {
        if (h.is_string())
            out.push_back(Json{{"hash", h}});
    }
    return out;
}

/// A ticket as a list shows it: without its conversation.
Json summary(const Json &ticket)
{
    // The erase works on a copy, as the desk's own ticket must keep its messages for the detail.
    Json t = ticket;
    t.erase("messages");
    return t;
}

std::string nameOf(FakeServer &s, qint64 uid)
{
    const Account *a = s.state().account(uid);
    return a ? a->username.toStdString() : std::string();
}

using DeskAnswer = std::function<SecretReply(FakeServer &, const Account &, const Json &)>;

// Registers a path with the bookkeeping tests rely on. The path is copied into a std::string
// because the handler outlives this call; the same text is the key in calls, bodies and script.
void deskRoute(FakeServer &server, const char *path, DeskAnswer answer)
{
    signedRoute(server, path,
                [path = std::string(path), answer](FakeServer &s, const Account &caller, const Json &inner) {
                    TicketDesk &desk = TicketDesk::of(s);
                    // Counted and recorded before the script is looked at, so requests that get a
                    // scripted reply show up in calls and bodies too.
                    ++desk.calls[path];
                    desk.bodies[path].push_back(inner);
                    auto it = desk.script.find(path);
                    // A queue that has run empty counts as no script, so the path goes back to its
                    // real answer after the last scripted reply.
                    if (it != desk.script.end() && !it->second.empty()) {
                        // The reply is moved out before pop_front destroys its element. Returning
                        // here skips the endpoint, so a scripted reply changes no ticket.
                        SecretReply reply = std::move(it->second.front());
                        it->second.pop_front();
                        return reply;
                    }
                    return answer(s, caller, inner);
                });
}

// Only a JSON integer counts as an id; a missing one or a string such as "5" gives none, which the
// endpoints below answer with "not_found", as they do an unknown id.
std::optional<qint64> idOf(const Json &inner)
{
    const auto it = inner.find("ticket_id");
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

// Stores the ticket directly, without the checks of "/ticket/create", so a test can file one for
// any uid and in any state.
qint64 TicketDesk::file(FakeServer &server, qint64 uid, const Json &fields)
{
    TicketDesk &desk = of(server);
    // On the test clock filing does not move the time: tickets filed in a row share one created_at
    // until a reply or a staff change advances it. On the wall clock each ticket gets its own,
    // later time.
    if (desk.wallClock)
        desk.advance();
    const qint64 id = desk.nextId++;
    // The creator's name is looked up once and stored with the ticket; it is empty when the server
    // has no such account.
    Json t{{"id", id},
           {"uid", uid},
           {"creator_name", nameOf(server, uid)},
           {"type", "consult"},
           {"title", ""},
           {"content", ""},
           {"status", "open"},
           {"priority", "normal"},
           {"user_unread", 0},
           {"created_at", desk.now},
           {"updated_at", desk.now},
           {"attachments", Json::array()},
           {"messages", Json::array()}};
    // The given fields go on last, so they replace defaults such as status or created_at and may
    // add keys such as target_id. The returned id and the map key come from nextId whatever the
    // fields hold.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        t[it.key()] = it.value();
    desk.tickets[id] = std::move(t);
    return id;
}

double TicketDesk::advance()
{
    const double wall = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The wall clock can stand still between two changes or be set back, so the time rises by at
    // least a millisecond: two changes at 1000.500 s are dated 1000.500 and 1000.501. The test
    // clock goes up by exactly one second, which makes dates predictable.
    now = wallClock ? std::max(wall, now + 0.001) : now + 1;
    return now;
}

Json TicketDesk::lastBody(const std::string &path) const
{
    const auto it = bodies.find(path);
    if (it == bodies.end() || it->second.empty())
        return nullptr;
    // A copy, so the recorded body keeps its credentials. Erasing a key the body does not have
    // does nothing.
    Json body = it->second.back();
    for (const char *key : {"uid", "password", "detail_error", "token"})
        body.erase(key);
    return body;
}

// Desks are kept by server address and made on the first call. The hash holds shared pointers, so
// a TicketDesk reference stays valid when another server's entry makes the hash grow.
TicketDesk &TicketDesk::of(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<TicketDesk>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<TicketDesk>());
        const FakeServer *key = &server;
        // Dropping the entry with the server keeps a later server at the same address from
        // inheriting its tickets. The pointer serves only as a key here, since the FakeServer part
        // is already gone when destroyed is emitted.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(tickets)
{
    using namespace pm::fake;
    deskRoute(server, "/ticket/list", [](FakeServer &s, const Account &caller, const Json &) {
        Json list = Json::array();
        // The map runs by rising id and each match goes to the front, so the order is by id, not
        // by last update.
        for (const auto &[id, t] : TicketDesk::of(s).tickets) {
            if (t.value("uid", qint64(0)) == caller.uid)
                list.insert(list.begin(), summary(t)); // newest first
        }
        // Cut after the reversal, so the newest stay: of 32 tickets with ids 1 to 32, those with 1
        // and 2 fall out.
        if (list.size() > 30)
            list.erase(list.begin() + 30, list.end());
        return SecretReply::json(Json{{"success", true}, {"tickets", list}});
    });
    deskRoute(server, "/ticket/queue", [](FakeServer &s, const Account &caller, const Json &inner) {
        if (!isStaff(caller))
            return refusal("permission_denied");
        // Any scope but "all", a missing one included, limits the queue to tickets still being
        // worked on.
        const bool all = inner.value("scope", std::string()) == "all";
        // An empty or missing type or priority filters nothing; the filters that are set must all
        // match.
        const std::string type = inner.value("type", std::string());
        const std::string priority = inner.value("priority", std::string());
        // A creator_uid that is not an integer is ignored rather than refused.
        const std::optional<qint64> creator = inner.contains("creator_uid") && inner["creator_uid"].is_number_integer()
            ? std::optional<qint64>(inner["creator_uid"].get<qint64>())
            : std::nullopt;
        std::vector<Json> picked;
        for (const auto &[id, t] : TicketDesk::of(s).tickets) {
            const std::string status = t.value("status", std::string());
            if (!all && status != "open" && status != "processing")
                continue;
            if (!type.empty() && t.value("type", std::string()) != type)
                continue;
            if (!priority.empty() && t.value("priority", std::string()) != priority)
                continue;
            if (creator && t.value("uid", qint64(0)) != *creator)
                continue;
            picked.push_back(summary(t));
        }
        // Priority is the default order; any other sort value orders by last update alone.
        const bool byPriority = inner.value("sort", std::string("priority")) == "priority";
        // Within a priority the latest update comes first: normal at 5, urgent at 3 and normal at
        // 9 become urgent 3, normal 9, normal 5. The sort is stable, so tickets equal in both stay
        // in id order.
        std::stable_sort(picked.begin(), picked.end(), [byPriority](const Json &a, const Json &b) {
            if (byPriority) {
                const int ra = priorityRank(a.value("priority", std::string()));
                const int rb = priorityRank(b.value("priority", std::string()));
                if (ra != rb)
                    return ra < rb;
            }
            return a.value("updated_at", 0.0) > b.value("updated_at", 0.0);
        });
        // Cut only after filtering and sorting, so the 30 kept are the first in the requested
        // order.
        if (picked.size() > 30)
            picked.resize(30);
        return SecretReply::json(Json{{"success", true}, {"tickets", Json(picked)}});
    });
    deskRoute(server, "/ticket/detail", [](FakeServer &s, const Account &caller, const Json &inner) {
        const std::optional<qint64> id = idOf(inner);
        TicketDesk &desk = TicketDesk::of(s);
        // Without an id the lookup is skipped and end() stands in, so one check covers a bad id
        // and an unknown one.
        const auto it = id ? desk.tickets.find(*id) : desk.tickets.end();
        if (it == desk.tickets.end())
            return refusal("not_found");
        const bool own = it->second.value("uid", qint64(0)) == caller.uid;
        if (!own && !isStaff(caller))
            return refusal("permission_denied");
        // Only the creator's visit clears the counter; staff opening the ticket leave it as it is.
        // It is cleared before the reply is built, so the reply already shows 0.
        if (own)
            it->second["user_unread"] = 0; // the creator has read the replies now
        // The ticket itself is the reply, conversation included, not placed under a key as in the
        // lists.
        return SecretReply::json(it->second);
    });
    deskRoute(server, "/ticket/create", [](FakeServer &s, const Account &caller, const Json &inner) {
        // Restrictions come before any check of the input, so a restricted account gets its
        // restriction code even for an empty request.
        if (std::optional<SecretReply> refused = restricted(s, caller))
            return *refused;
        static const std::vector<std::string> types{"report", "consult", "appeal"};
        const std::string type = inner.value("type", std::string());
        // A missing type is read as empty and refused here too.
        if (std::find(types.begin(), types.end(), type) == types.end())
            return refusal("ticket_type_disabled");
        const Json attachments = attachmentsOf(inner);
        // Nine attachments pass and ten are refused, counted after attachmentsOf has dropped
        // invalid entries.
        if (attachments.size() > 9)
            return refusal("too_many_attachments");
        const std::string content = inner.value("content", std::string());
        // Either text or an attachment is enough; only a ticket with neither is refused.
        if (content.empty() && attachments.empty())
            return refusal("empty_content");
        // Fields are picked one by one because file() lets them replace its defaults; passing the
        // body on whole would let a client set status or user_unread.
        Json fields{{"type", type},
                    {"title", inner.value("title", std::string())},
                    {"content", content},
                    {"priority", inner.value("priority", std::string("normal"))},
                    {"attachments", attachments}};
        // The target keys are added only when sent, so a ticket without a target does not have
        // them.
        if (inner.contains("target_type"))
            fields["target_type"] = inner["target_type"];
        if (inner.contains("target_id"))
            fields["target_id"] = inner["target_id"];
        // The creator is the account the route identified, not a uid read from the body here.
        const qint64 id = TicketDesk::file(s, caller.uid, fields);
        return SecretReply::json(Json{{"success", true}, {"ticket_id", id}});
    });
    deskRoute(server, "/ticket/message/send", [](FakeServer &s, const Account &caller, const Json &inner) {
        TicketDesk &desk = TicketDesk::of(s);
        const std::optional<qint64> id = idOf(inner);
        const auto it = id ? desk.tickets.find(*id) : desk.tickets.end();
        if (it == desk.tickets.end())
            return refusal("not_found");
        Json &t = it->second;
        // Ownership decides the role: a staff member writing in their own ticket counts as its
        // creator, so is_staff is false and no notification is filed.
        const bool own = t.value("uid", qint64(0)) == caller.uid;
        if (!own && !isStaff(caller))
            return refusal("permission_denied");
        // Checked after existence and permission, so a restricted caller still gets "not_found" or
        // "permission_denied" first.
        if (std::optional<SecretReply> refused = restricted(s, caller))
            return *refused;
        const Json attachments = attachmentsOf(inner);
        const std::string content = inner.value("content", std::string());
        if (content.empty() && attachments.empty())
            return refusal("empty_content");
        // Advanced once before the message is built, so the message and the ticket's updated_at
        // carry the same time.
        desk.advance();
        Json &messages = t["messages"];
        // Message ids count from 1 within each ticket: with two messages stored, the next gets 3.
        messages.push_back(Json{{"id", qint64(messages.size()) + 1},
                                {"ticket_id", *id},
                                {"sender_uid", caller.uid},
                                {"sender_name", caller.username.toStdString()},
                                {"content", content},
                                {"is_staff", !own},
                                {"created_at", desk.now},
                                {"attachments", attachments}});
        t["updated_at"] = desk.now;
        // A copy of the status from before this message, which both branches below judge by.
        const std::string status = t.value("status", std::string());
        if (own && (status == "resolved" || status == "rejected"))
            t["status"] = "open"; // a reply reopens a closed ticket
        if (!own) {
            // A staff reply moves an open ticket to "processing" but leaves a resolved or rejected
            // one closed. The counter grows per reply until the creator opens the detail.
            t["user_unread"] = t.value("user_unread", qint64(0)) + 1;
            if (status == "open")
                t["status"] = "processing";
            fileNotification(s, t.value("uid", qint64(0)), QStringLiteral("ticket.reply"), QStringLiteral("Ticket"),
                             QString::fromStdString(content), QStringLiteral("U") + QString::number(caller.uid),
                             Json{{"ticket_id", *id}});
        }
        return SecretReply::json(Json{{"success", true}});
    });
    deskRoute(server, "/ticket/handle", [](FakeServer &s, const Account &caller, const Json &inner) {
        if (!isStaff(caller))
            return refusal("permission_denied");
        TicketDesk &desk = TicketDesk::of(s);
        const std::optional<qint64> id = idOf(inner);
        const auto it = id ? desk.tickets.find(*id) : desk.tickets.end();
        if (it == desk.tickets.end())
            return refusal("not_found");
        Json &t = it->second;
        static const std::vector<std::string> statuses{"open", "processing", "resolved", "rejected"};
        static const std::vector<std::string> priorities{"low", "normal", "high", "urgent"};
        if (inner.contains("status")) {
            const std::string status = inner.value("status", std::string());
            if (std::find(statuses.begin(), statuses.end(), status) == statuses.end())
                return refusal("invalid_status");
            t["status"] = status;
        }
        if (inner.contains("priority")) {
            const std::string priority = inner.value("priority", std::string());
            if (std::find(priorities.begin(), priorities.end(), priority) == priorities.end())
                return refusal("invalid_priority");
            t["priority"] = priority;
        }
        // Clearing wins when a request carries both clear_assignee and an assignee_uid. Without
        // either, the assignee stays.
        if (inner.value("clear_assignee", false)) {
            t.erase("assignee_uid");
            t.erase("assignee_name");
        } else if (inner.contains("assignee_uid") && inner["assignee_uid"].is_number_integer()) {
            const qint64 assignee = inner["assignee_uid"].get<qint64>();
            t["assignee_uid"] = assignee;
            // The name is stored beside the uid as it is now, and is empty for an unknown account.
            t["assignee_name"] = nameOf(s, assignee);
        }
        // Every accepted request dates the ticket anew, even one without a change, which moves it
        // up among tickets of equal priority.
        desk.advance();
        t["updated_at"] = desk.now;
        return SecretReply::json(Json{{"success", true}});
    });
    deskRoute(server, "/ticket/my_count", [](FakeServer &s, const Account &caller, const Json &) {
        qint64 unread = 0;
        for (const auto &[id, t] : TicketDesk::of(s).tickets) {
            // Adds up replies, not tickets: two tickets with 2 and 1 unread give 3.
            if (t.value("uid", qint64(0)) == caller.uid)
                unread += t.value("user_unread", qint64(0));
        }
        return SecretReply::json(Json{{"success", true}, {"unread", unread}});
    });
    deskRoute(server, "/ticket/pending_count", [](FakeServer &s, const Account &caller, const Json &) {
        if (!isStaff(caller))
            return refusal("permission_denied");
        qint64 count = 0;
        for (const auto &[id, t] : TicketDesk::of(s).tickets) {
            // Counts only "open", over all accounts, unlike the default queue, which also lists
            // "processing": one open and two processing tickets give a count of 1 and a queue of
            // 3.
            if (t.value("status", std::string()) == "open")
                ++count;
        }
        return SecretReply::json(Json{{"success", true}, {"count", count}});
    });
}
