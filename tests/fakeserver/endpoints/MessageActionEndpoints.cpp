// SPDX-License-Identifier: GPL-3.0-or-later
// Actions on stored messages, each right checked by the server (see MessageCenter):
// - /message/recall {"mid"}: the sender, a manager (owner or admin) of the message's group, or a
//   site admin or root; {"success": true, "message": the recalled message without its content}.
// - /message/recalled_original {"mid"}: root only, recalled messages only.
// - /group/pin_message {"gid","mid"} and /group/unpin_message {"gid","pin_id"}: managers;
//   /group/pinned_messages {"gid"}: members, the list of pins.
// - /group/add_essence, /group/remove_essence {"gid","mid"}: managers; /group/query_essence {"gid"}: members.
// - /message/redirect {"recipient","mids","client_mid"}: 1 to 100 mids the caller can see, sent as
//   one merged-forward message.
// Refusals are error objects ({"error": code}); the recalls' also carry "success" false.
#include "FakeServer.h"
#include "endpoints/MessageCenter.h"
#include "endpoints/SyncRooms.h"

namespace pm::fake {

namespace {

SecretReply refusedRecall(const char *code) { return SecretReply::json({{"success", false}, {"error", code}}); }

SecretReply done() { return SecretReply::plain("True"); }

// The presence of "deleted_at" is enough, whatever its value, even beside a "deleted" of false.
bool isDeleted(const Json &message)
{
    const auto deleted = message.find("deleted");
    return (deleted != message.end() && *deleted == true) || message.contains("deleted_at");
}

// The room as the account sees it: the peer of a conversation, else the key itself.
QString viewOf(const QString &room, qint64 uid)
{
    const qsizetype bar = room.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return room;
    const QString first = room.left(bar);
    // For the key "U3|U8", uid 3 gets "U8" and uid 8 gets "U3".
    return first == QStringLiteral("U%1").arg(uid) ? room.mid(bar + 1) : first;
}

/// A request's caller and the whole numbers it must carry, or the reply that refuses it.
struct Opened {
    qint64 uid = 0;
    // In the order of the keys given to open(), so callers read them by position. May be
    // incomplete when refusal is set, so test that first.
    QList<qint64> numbers;
    std::optional<SecretReply> refusal;
};

// Authenticates first, then reads the keys in order and stops at the first that gives no whole
// number. With the keys "gid" and "mid", a request holding 5 and 9 gives the numbers 5, 9. The
// caller passes the malformed reply because recalls and group requests word their refusals
// differently.
Opened open(const SecretCall &call, std::initializer_list<const char *> keys, const SecretReply &malformed)
{
    Opened o;
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal) {
        o.refusal = caller.refusal;
        return o;
    }
    o.uid = caller.account->uid;
    MemberReader in{call.inner};
    for (const char *key : keys) {
        const std::optional<qint64> n = in.integer(key);
        if (!n) {
            o.refusal = malformed;
            return o;
        }
        o.numbers.append(*n);
    }
    return o;
}

/// The same for a group request ("gid" first): only the group's members get further.
Opened openGroup(const MessageCenter &center, const SecretCall &call, std::initializer_list<const char *> keys)
{
    Opened o = open(call, keys, SecretReply::error(QStringLiteral("bad_request")));
    // The refusal is tested first because a refused request may have no number at index 0.
    if (!o.refusal && !center.groupRole(o.numbers.at(0), o.uid))
        o.refusal = SecretReply::error(QStringLiteral("not_group_member"));
    return o;
}

} // namespace

// True when uid can see the message, it is not deleted and its room is this very group. A manager
// of group 5 therefore cannot pin a message of group 6 by sending gid 5.
bool MessageCenter::inGroup(qint64 uid, qint64 gid, qint64 mid) const
{
    const std::optional<Visible> found = visibleTo(uid, mid);
    return found && found->room == QStringLiteral("G%1").arg(gid) && !isDeleted(found->message);
}

SecretReply MessageCenter::answerRecall(const SecretCall &call)
{
    const Opened o = open(call, {"mid"}, refusedRecall("bad_request"));
    if (o.refusal)
        return *o.refusal;
    const qint64 uid = o.uid;
    const std::optional<Visible> found = visibleTo(uid, o.numbers[0]);
    // A message the caller may not see gets the same answer as one that does not exist.
    if (!found)
        return refusedRecall("message_not_found");
    // Comes before the permission check, so whoever can see a recalled message is told so, even
    // without the right to recall it.
    if (isDeleted(found->message))
        return refusedRecall("already_recalled");
    const auto sender = found->message.find("sender_uid");
    const bool own = sender != found->message.end() && *sender == uid;
    const QString role = siteRole(uid);
    const bool siteAdmin = role == QLatin1String("admin") || role == QLatin1String("root");
    // The room "G12" gives group 12. In a direct conversation this stays false, which leaves the
    // sender and the site's admins.
    const bool groupManager = found->room.startsWith(QLatin1Char('G'))
        && isManager(found->room.mid(1).toLongLong(), uid);
    if (!own && !siteAdmin && !groupManager)
        return refusedRecall("permission_denied");
    SyncRooms &rooms = SyncRooms::of(m_server);
    rooms.recall(found->room, found->seq, uid);
    // Read again after the recall, so that the reply shows the message as it is now stored.
    Json recalled = rooms.message(found->room, found->seq).value_or(Json::object());
    // Erases from the reply's own copy; the stored message is not touched here, and
    // answerRecalledOriginal reads the content from there.
    recalled.erase("content");
    return SecretReply::json({{"success", true}, {"message", recalled}});
}

SecretReply MessageCenter::answerRecalledOriginal(const SecretCall &call)
{
    const Opened o = open(call, {"mid"}, refusedRecall("bad_request"));
    if (o.refusal)
        return *o.refusal;
    // Checked before the lookup, so that the reply does not tell other callers whether the mid
    // exists.
    if (siteRole(o.uid) != QLatin1String("root"))
        return refusedRecall("permission_denied");
    const SyncRooms &rooms = SyncRooms::of(m_server);
    // Looks the mid up directly instead of through visibleTo(), so root need not be able to see
    // the room.
    const std::optional<SyncRooms::Location> where = rooms.findMid(o.numbers[0]);
    const std::optional<Json> message = where ? rooms.message(where->room, where->seq) : std::nullopt;
    if (!message)
        return refusedRecall("message_not_found");
    if (!isDeleted(*message))
        return refusedRecall("not_recalled");
    Json original = Json::object();
    // Keys the stored message lacks are left out of the reply, not sent as null.
    for (const char *key : {"mid", "sender_uid", "content", "content_type", "file_name"}) {
        if (const auto it = message->find(key); it != message->end())
            original[key] = *it;
    }
    return SecretReply::json({{"success", true}, {"message", original}});
}

SecretReply MessageCenter::answerPin(const SecretCall &call)
{
    const Opened o = openGroup(*this, call, {"gid", "mid"});
    if (o.refusal)
        return *o.refusal;
    const qint64 gid = o.numbers[0];
    const qint64 mid = o.numbers[1];
    // openGroup() has only established membership; changing pins also takes a manager's role.
    if (!isManager(gid, o.uid))
        return SecretReply::error(QStringLiteral("permission_denied"));
    if (!inGroup(o.uid, gid, mid))
        return SecretReply::error(QStringLiteral("message_not_found"));
    QList<Json> &pins = m_pins[gid];
    // Pinning a message again succeeds but changes nothing: the first pin keeps its id, its pinner
    // and its time.
    const bool pinned = std::any_of(pins.cbegin(), pins.cend(), [&](const Json &p) { return p["message_id"] == mid; });
    // One counter numbers the pins of all groups, and it advances only when a pin is really added.
    if (!pinned)
        pins.append(Json{{"pin_id", ++m_nextPinId},
                         {"message_id", mid},
                         {"group_id", gid},
                         {"pinned_by_uid", o.uid},
                         {"created_at", nowSeconds()}});
    return done();
}

SecretReply MessageCenter::answerUnpin(const SecretCall &call)
{
    const Opened o = openGroup(*this, call, {"gid", "pin_id"});
    if (o.refusal)
        return *o.refusal;
    const qint64 gid = o.numbers[0];
    const qint64 pinId = o.numbers[1];
    if (!isManager(gid, o.uid))
        return SecretReply::error(QStringLiteral("permission_denied"));
    // Searches this group's pins only, so the pin_id of another group's pin ends in pin_not_found.
    const qsizetype removed = m_pins[gid].removeIf([&](const Json &p) { return p["pin_id"] == pinId; });
    if (removed == 0)
        return SecretReply::error(QStringLiteral("pin_not_found"));
    return done();
}

SecretReply MessageCenter::answerPinned(const SecretCall &call)
{
    const Opened o = openGroup(*this, call, {"gid"});
    if (o.refusal)
        return *o.refusal;
    Json list = Json::array();
    for (const Json &pin : pins(o.numbers[0]))
        list.push_back(pin);
    return SecretReply::json(list);
}

// Serves both essence routes, with add telling them apart; both take a manager.
SecretReply MessageCenter::answerEssence(const SecretCall &call, bool add)
{
    const Opened o = openGroup(*this, call, {"gid", "mid"});
    if (o.refusal)
        return *o.refusal;
    const qint64 gid = o.numbers[0];
    const qint64 mid = o.numbers[1];
    if (!isManager(gid, o.uid))
        return SecretReply::error(QStringLiteral("permission_denied"));
    QList<qint64> &mids = m_essence[gid];
    // Removal skips the checks below, so a message that has since been recalled, or one in a group
    // with essence turned off, can still be taken off the list. Removing a mid that is not listed
    // succeeds too.
    if (!add) {
        mids.removeAll(mid);
        return done();
    }
    // A group without an entry here gives false, so essence is on unless it was turned off.
    if (m_essenceOff.value(gid))
        return SecretReply::error(QStringLiteral("essence_disabled"));
    if (!inGroup(o.uid, gid, mid))
        return SecretReply::error(QStringLiteral("message_not_found"));
    if (!mids.contains(mid))
        mids.append(mid);
    return done();
}

SecretReply MessageCenter::answerQueryEssence(const SecretCall &call)
{
    const Opened o = openGroup(*this, call, {"gid"});
    if (o.refusal)
        return *o.refusal;
    const qint64 gid = o.numbers[0];
    Json mids = Json::array();
    for (const qint64 mid : essence(gid))
        mids.push_back(mid);
    // The list is sent even while essence is off; the flag tells the client which it is.
    return SecretReply::json({{"essence", mids}, {"essence_enabled", !m_essenceOff.value(gid)}});
}

// Checks and copies every listed message into one bundle, then hands that to accept() as a single
// new message from the caller. Since accept() comes last, one bad mid refuses the whole request
// before anything is sent.
SecretReply MessageCenter::answerRedirect(const SecretCall &call)
{
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;
    MemberReader in{call.inner};
    const std::optional<QString> recipient = in.text("recipient");
    const std::optional<QString> clientMid = in.text("client_mid");
    const auto midList = call.inner.find("mids");
    // A missing recipient refuses the request, while client_mid is handed on as an optional.
    if (in.bad || !recipient || midList == call.inner.end() || !midList->is_array() || midList->empty())
        return SecretReply::error(QStringLiteral("bad_request"));
    if (midList->size() > kMaxRedirect)
        return SecretReply::error(QStringLiteral("too_many_messages"));
    const qint64 uid = caller.account->uid;
    Json items = Json::array();
    QString sourceRoom;
    for (const Json &mid : *midList) {
        if (!mid.is_number_integer())
            return SecretReply::error(QStringLiteral("bad_request"));
        const std::optional<Visible> found = visibleTo(uid, mid.get<qint64>());
        // Recalled messages are refused like unknown ones, so their content cannot be passed on
        // this way.
        if (!found || isDeleted(found->message))
            return SecretReply::error(QStringLiteral("message_not_found"));
        // The first message names the source for the whole bundle, as the caller sees it: for a
        // direct conversation, the peer.
        if (sourceRoom.isEmpty())
            sourceRoom = viewOf(found->room, uid);
        Json item = Json::object();
        // The values are copied, so a later recall of the source message does not alter the bundle
        // already sent.
        for (const char *key : {"mid", "sender_uid", "content", "content_type", "file_hash", "send_time"}) {
            if (const auto it = found->message.find(key); it != found->message.end())
                item[key] = *it;
        }
        items.push_back(std::move(item));
    }
    Json bundle = Json::object();
    bundle["version"] = 2;
    bundle["kind"] = "history_segment";
    bundle["source_room"] = {{"id", sourceRoom.toStdString()},
                             {"type", sourceRoom.startsWith(QLatin1Char('G')) ? "group" : "direct"}};
    bundle["redirected_by"] = uid;
    // Must come before the next line, which moves the items away.
    bundle["message_count"] = items.size();
    bundle["messages"] = std::move(items);

    Outgoing m;
    m.recipient = *recipient;
    // The bundle travels as JSON text in the content, and the content type below marks it as a
    // redirect.
    m.content = QString::fromStdString(bundle.dump());
    m.contentType = QStringLiteral("redirect");
    m.clientMid = clientMid;
    std::variant<Stored, QString> outcome = accept(uid, m);
    // accept() gives either the stored message or an error code, and the code is passed to the
    // client unchanged.
    if (const QString *code = std::get_if<QString>(&outcome))
        return SecretReply::error(*code);
    return SecretReply::json({{"success", true}, {"mid", std::get<Stored>(outcome).mid}});
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(messageActions)
{
    using namespace pm::fake;
    using Answer = SecretReply (MessageCenter::*)(const SecretCall &);
    // These handlers share one signature and so fit a table; answerEssence() takes an extra flag
    // and is registered separately below.
    const std::pair<const char *, Answer> routes[] = {
        {"/message/recall", &MessageCenter::answerRecall},
        {"/message/recalled_original", &MessageCenter::answerRecalledOriginal},
        {"/group/pin_message", &MessageCenter::answerPin},
        {"/group/unpin_message", &MessageCenter::answerUnpin},
        {"/group/pinned_messages", &MessageCenter::answerPinned},
        {"/group/query_essence", &MessageCenter::answerQueryEssence},
        {"/message/redirect", &MessageCenter::answerRedirect},
    };
    for (const auto &[path, answer] : routes) {
        // The init capture copies the member pointer into the handler, which outlives this loop;
        // C++17 does not allow capturing a structured binding by its plain name.
        server.secretRoute(QString::fromLatin1(path), [answer = answer](const SecretCall &call) {
            // The center is looked up at each call from the server that got it, so the handler
            // keeps no reference to one.
            return (MessageCenter::of(call.server).*answer)(call);
        });
    }
    server.secretRoute(QStringLiteral("/group/add_essence"),
                       [](const SecretCall &call) { return MessageCenter::of(call.server).answerEssence(call, true); });
    server.secretRoute(QStringLiteral("/group/remove_essence"), [](const SecretCall &call) {
        return MessageCenter::of(call.server).answerEssence(call, false);
    });
}
