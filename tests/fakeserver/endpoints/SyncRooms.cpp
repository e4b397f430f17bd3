// SPDX-License-Identifier: GPL-3.0-or-later
#include "endpoints/SyncRooms.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <set>

namespace pm::fake {

namespace {

// A missing field and one of another type, such as "5" or 5.0, both give nullopt, so callers treat
// them alike.
std::optional<qint64> integerOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// A client asking for a huge range must not make the server build it.
constexpr qint64 kMaxRequested = 100'000;

SecretReply droppedReply()
{
    SecretReply reply;
    Response gone;
    gone.drop = true;
    reply.raw = gone;
    return reply;
}

} // namespace

SyncRooms &SyncRooms::of(FakeServer &server)
{
    // The shared_ptr keeps each store at a fixed address while servers are added to the hash.
    static QHash<const FakeServer *, std::shared_ptr<SyncRooms>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<SyncRooms>());
        const FakeServer *key = &server;
        // The pointer serves only as a key here. Dropping the entry keeps a new server at the same
        // address from starting with old rooms.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

// Numbers the message itself, overwriting any room_seq passed in. Raising currentSeq before use
// means that the number after 4 is 5, and that an unknown room is created on the way.
Json &SyncRooms::append(const QString &room, Json message)
{
    Room &r = m_rooms[room];
    const qint64 seq = ++r.currentSeq;
    message["room_seq"] = seq;
    return r.messages[seq] = std::move(message);
}

qint64 SyncRooms::addMessage(const QString &room, qint64 senderUid, const QString &text)
{
    const qint64 mid = ++m_nextMid;
    // Must match the number append() gives, so nothing may raise currentSeq in between. It also
    // fills the default text ("message 7") and makes send_time grow by one second per number.
    const qint64 seq = m_rooms[room].currentSeq + 1;
    append(room,
           {{"mid", mid},
            {"sender_uid", senderUid},
            {"content", (text.isEmpty() ? QStringLiteral("message %1").arg(seq) : text).toStdString()},
            {"content_type", "text"},
            {"send_time", 1'767'225'600 + seq}});
    return seq;
}

void SyncRooms::addMessages(const QString &room, int count, qint64 senderUid)
{
    for (int i = 0; i < count; ++i)
        addMessage(room, senderUid);
}

// Uses up a number without storing a message, which leaves a gap: after 4, a skip takes 5 and the
// next message gets 6.
void SyncRooms::skipSeq(const QString &room) { ++m_rooms[room].currentSeq; }

// Keeps the recalled message, marked as deleted, and appends an event that names its mid.
// Recalling 3 in a room that stands at 5 stores the event as 6 and returns 6; an unknown seq
// returns 0 and adds nothing.
qint64 SyncRooms::recall(const QString &room, qint64 seq, qint64 byUid)
{
    Room &r = m_rooms[room];
    const auto target = r.messages.find(seq);
    if (target == r.messages.end())
        return 0;
    const qint64 targetMid = target->second["mid"].get<qint64>();
    target->second["deleted"] = true;
    target->second["deleted_by"] = byUid;
    // Equals the event's send_time below, because both are computed before append() raises
    // currentSeq.
    target->second["deleted_at"] = 1'767'225'600 + r.currentSeq + 1;
    const Json content = {{"kind", "message.recalled"}, {"target_mid", targetMid}};
    const qint64 mid = ++m_nextMid;
    append(room,
           {{"mid", mid},
            {"sender_uid", byUid},
            {"content", content.dump()},
            {"content_type", "event"},
            {"send_time", 1'767'225'600 + r.currentSeq + 1}});
    return r.currentSeq;
}

const SyncRooms::Room &SyncRooms::room(const QString &room) const
{
    // Lookups of an unknown room share this empty one, so reading doesn't create a room as
    // m_rooms[...] would.
    static const Room none;
    const auto it = m_rooms.find(room);
    return it == m_rooms.end() ? none : it->second;
}

std::optional<Json> SyncRooms::message(const QString &room, qint64 seq) const
{
    const Room &r = this->room(room);
    const auto it = r.messages.find(seq);
    return it == r.messages.end() ? std::nullopt : std::optional<Json>(it->second);
}

QList<qint64> SyncRooms::seqs(const QString &room) const
{
    QList<qint64> out;
    for (const auto &[seq, message] : this->room(room).messages)
        out.append(seq);
    return out;
}

QString SyncRooms::conversation(qint64 a, qint64 b)
{
    // Putting the smaller uid first gives both sides the same key: (7, 3) and (3, 7) both make
    // "U3|U7".
    return QStringLiteral("U%1|U%2").arg(std::min(a, b)).arg(std::max(a, b));
}

QString SyncRooms::resolve(const QString &roomKey, qint64 viewerUid) const
{
    if (!roomKey.startsWith(QLatin1Char('U')))
        return roomKey;
    bool ok = false;
    const qint64 peer = roomKey.mid(1).toLongLong(&ok);
    // A full key such as "U3|U7" ends up here, since "3|U7" is no number, and is returned
    // unchanged.
    if (!ok)
        return roomKey;
    const QString shared = conversation(viewerUid, peer);
    // For viewer 3, "U7" becomes "U3|U7" only if that room exists; otherwise the key stays "U7".
    return m_rooms.count(shared) ? shared : roomKey;
}

const Json &SyncRooms::addServerMessage(const QString &room, Json message)
{
    message["mid"] = ++m_nextMid;
    return append(room, std::move(message));
}

std::optional<SyncRooms::Location> SyncRooms::findMid(qint64 mid) const
{
    for (const auto &[name, r] : m_rooms) {
        for (const auto &[seq, message] : r.messages) {
            // A message without an integer mid gives nullopt, which doesn't equal the mid sought,
            // so it is passed over.
            if (integerOf(message, "mid") == mid)
                return Location{name, seq};
        }
    }
    return std::nullopt;
}

int SyncRooms::countMessages(const std::function<bool(const Json &)> &match) const
{
    int n = 0;
    for (const auto &[name, r] : m_rooms) {
        for (const auto &[seq, message] : r.messages)
            n += match(message) ? 1 : 0;
    }
    return n;
}

QStringList SyncRooms::roomKeys() const
{
    QStringList keys;
    for (const auto &[name, r] : m_rooms)
        keys.append(name);
    return keys;
}

Json SyncRooms::save() const
{
    Json rooms = Json::object();
    for (const auto &[name, r] : m_rooms) {
        Json messages = Json::array();
        for (const auto &[seq, message] : r.messages)
            messages.push_back(message);
        // current_seq is saved apart from the messages because skipped numbers at the end leave no
        // message to derive it from. Gaps between messages survive through each one's room_seq.
        rooms[name.toStdString()] = Json{{"current_seq", r.currentSeq}, {"messages", std::move(messages)}};
    }
    return Json{{"next_mid", m_nextMid}, {"rooms", std::move(rooms)}};
}

bool SyncRooms::restore(const Json &saved)
{
    if (!saved.is_object() || !integerOf(saved, "next_mid") || !saved.contains("rooms") || !saved["rooms"].is_object())
        return false;
    // Rooms are built aside and moved in only after everything has been checked, so a false return
    // leaves the present state as it was.
    std::map<QString, Room> rooms;
    for (auto it = saved["rooms"].begin(); it != saved["rooms"].end(); ++it) {
        const Json &r = it.value();
        if (!r.is_object() || !integerOf(r, "current_seq") || !r.contains("messages") || !r["messages"].is_array())
            return false;
        Room &room = rooms[QString::fromStdString(it.key())];
        room.currentSeq = r["current_seq"].get<qint64>();
        for (const Json &message : r["messages"]) {
            const std::optional<qint64> seq = message.is_object() ? integerOf(message, "room_seq") : std::nullopt;
            if (!seq)
                return false;
            room.messages[*seq] = message;
        }
    }
    m_rooms = std::move(rooms);
    m_nextMid = saved["next_mid"].get<qint64>();
    return true;
}

void SyncRooms::setFailureShare(double share, quint32 seed, QList<Failure> kinds)
{
    m_failureShare = share;
    // Seeding again and resetting the turn makes the same sequence of requests meet the same
    // failures.
    m_random.seed(seed);
    m_failureKinds = std::move(kinds);
    m_failureTurn = 0;
}

// Tries drops, then scripted replies, then random failures, and only then authenticates and reads
// the room. Each return path logs the call once, and the entry counts as failed until a page has
// been built.
SecretReply SyncRooms::answer(const SecretCall &call)
{
    Call logged{m_nowMs ? m_nowMs() : 0, call.inner, true};
    // Copies the entry as it stands, so flags such as dropped must be set before this is called.
    auto fail = [&](SecretReply reply) {
        m_calls.append(logged);
        return reply;
    };
    if (m_dropping > 0) {
        --m_dropping;
        logged.dropped = true;
        return fail(droppedReply());
    }
    if (!m_scripted.empty()) {
        SecretReply scripted = std::move(m_scripted.front());
        m_scripted.pop_front();
        // Logged as failed even if the scripted reply reports success.
        m_calls.append(logged);
        return scripted;
    }
    // Dropped and scripted calls return earlier, so they use up neither a random draw nor a turn.
    if (m_failureShare > 0 && !m_failureKinds.isEmpty()
        && std::uniform_real_distribution<double>(0, 1)(m_random) < m_failureShare) {
        // Kinds take turns instead of being drawn: with rejected and dropped listed, successive
        // failures alternate between the two.
        switch (m_failureKinds.at(m_failureTurn++ % m_failureKinds.size())) {
        case Failure::rejected: return fail(SecretReply::json({{"success", false}}));
        case Failure::serverError: return fail(SecretReply::plain("internal error", 500));
        case Failure::dropped: logged.dropped = true; return fail(droppedReply());
        }
    }
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return fail(*caller.refusal);
    const auto roomIt = call.inner.find("room_id");
    if (roomIt == call.inner.end() || !roomIt->is_string())
        return fail(SecretReply::json({{"success", false}, {"error", "room_id missing"}}));
    const QString roomId = resolve(QString::fromStdString(roomIt->get<std::string>()), caller.account->uid);
    const Room &r = room(roomId);
    const qint64 lastSeq = integerOf(call.inner, "last_seq").value_or(0);
    const std::optional<qint64> lastMid = integerOf(call.inner, "last_mid");
    // Defaults to 100 and is at least 1, then a positive m_pageLimit caps it: 50 asked with a cap
    // of 20 gives 20, and 0 asked gives 1.
    qint64 limit = std::max<qint64>(1, integerOf(call.inner, "limit").value_or(100));
    if (m_pageLimit > 0)
        limit = std::min<qint64>(limit, m_pageLimit);

    // The set merges singles and ranges, drops duplicates and sorts: 9, 3, 3 is answered as 3, 9.
    std::set<qint64> requested;
    if (const auto singles = call.inner.find("missing_sequences"); singles != call.inner.end() && singles->is_array()) {
        for (const Json &n : *singles) {
            if (n.is_number_integer())
                requested.insert(n.get<qint64>());
        }
    }
    if (const auto ranges = call.inner.find("missing_sequence_ranges");
        ranges != call.inner.end() && ranges->is_array()) {
        for (const Json &range : *ranges) {
            const auto start = range.is_object() ? integerOf(range, "start_seq") : std::nullopt;
            const auto end = range.is_object() ? integerOf(range, "end_seq") : std::nullopt;
            // Checked before the loop expands the range. From 1, an end of 100001 still passes and
            // 100002 is refused. An end below the start adds nothing.
            if (!start || !end || *end - *start > kMaxRequested)
                return fail(SecretReply::json({{"success", false}, {"error", "bad range"}}));
            for (qint64 n = *start; n <= *end; ++n)
                requested.insert(n);
        }
    }

    Json page = Json::array();
    bool more = false;
    // Sets more only when a further message turns up after the page is full, so exactly limit
    // matches give has_more false.
    auto take = [&](const Json &message) {
        if (static_cast<qint64>(page.size()) < limit)
            page.push_back(message);
        else
            more = true;
    };
    // Numbers asked for by name take precedence over last_seq and last_mid. Empty lists leave the
    // set empty and fall through to those.
    if (!requested.empty()) {
        for (qint64 seq : requested) {
            // A number without a message is left out silently; it neither fails the call nor
            // counts towards the limit.
            if (const auto it = r.messages.find(seq); it != r.messages.end())
                take(it->second);
            if (more)
                break;
        }
    } else if (lastSeq == 0 && lastMid) {
        // With no last_seq to go by, the walk still runs in sequence order and skips messages
        // whose mid is not above last_mid.
        for (const auto &[seq, message] : r.messages) {
            if (message["mid"].get<qint64>() > *lastMid)
                take(message);
            if (more)
                break;
        }
    } else {
        // upper_bound starts strictly after last_seq: from 5 it begins at 6, or at 7 if 6 was
        // skipped.
        for (auto it = r.messages.upper_bound(lastSeq); it != r.messages.end() && !more; ++it)
            take(it->second);
    }
    logged.failed = false;
    m_calls.append(logged);
    // current_seq is the room's latest number, not the page's last, so it can be higher than any
    // message sent here.
    return SecretReply::json(
        {{"success", true}, {"messages", page}, {"current_seq", r.currentSeq}, {"has_more", more}});
}

} // namespace pm::fake
