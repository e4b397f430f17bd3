// SPDX-License-Identifier: GPL-3.0-or-later
#include "endpoints/MessageCenter.h"
#include "endpoints/GroupEndpoints.h"
#include "endpoints/SyncRooms.h"

#include <QDateTime>

#include <memory>

namespace pm::fake {

namespace {

// "U" or "G" and decimal digits, as the client's own check.
std::optional<qint64> roomTarget(const QString &key)
{
    // The size test comes first because front() needs a non-empty string. A bare "U" or "G" has no
    // digits and gives none as well.
    if (key.size() < 2 || (key.front() != QLatin1Char('U') && key.front() != QLatin1Char('G')))
        return std::nullopt;
    // QChar::isDigit also accepts the decimal digits of other scripts, so the test against 127
    // keeps to ASCII. Signs and spaces fail here too, before the number conversion could accept
    // them: "U+5" and "U 5" are no keys.
    for (qsizetype i = 1; i < key.size(); ++i) {
        if (!key.at(i).isDigit() || key.at(i).unicode() > 127)
            return std::nullopt;
    }
    // Digits alone do not make an id: a number too large for 64 bits clears ok and gives none.
    // "G12" gives 12.
    bool ok = false;
    const qint64 id = key.mid(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<qint64> uidOf(const Json &value)
{
    // A sender is stored either as a bare integer, as accept() writes it, or as an object with an
    // integer "uid"; both 7 and {"uid": 7} give 7.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_object()) {
        const auto uid = value.find("uid");
        if (uid != value.end() && uid->is_number_integer())
            return uid->get<qint64>();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> MemberReader::text(const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Only a wrong type sets bad, and nothing here clears it, so a caller can read several members
    // and test the flag once at the end.
    if (!it->is_string()) {
        bad = true;
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> MemberReader::integer(const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A number with a fraction part is another type here: 5 is read, while 5.0 marks the request
    // bad.
    if (!it->is_number_integer()) {
        bad = true;
        return std::nullopt;
    }
    return it->get<qint64>();
}

MessageCenter &MessageCenter::of(FakeServer &server)
{
    // One table for the whole process, keyed by the server's address. The shared_ptr keeps each
    // center at a fixed address while the hash grows, so references handed out earlier stay valid.
    static QHash<const FakeServer *, std::shared_ptr<MessageCenter>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<MessageCenter>(server));
        const FakeServer *key = &server;
        // Without this removal a later server created at the same address would inherit the old
        // one's messages and scripts. The lambda uses the pointer only as a key and never follows
        // it, since the server is already being destroyed when the signal comes.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

// --- Rights ------------------------------------------------------------------------------------

// Groups are the group endpoints' records, so roles set by either side are the same roles.
void MessageCenter::setGroupRole(qint64 gid, qint64 uid, const QString &role)
{
    // The namespace is spelled out because the member of the same name hides the free function.
    fake::setGroupRole(m_server, gid, uid, role);
}

std::optional<QString> MessageCenter::groupRole(qint64 gid, qint64 uid) const
{
    const QString role = fake::groupRole(m_server, gid, uid);
    // The free function marks a non-member with an empty role; here that becomes none, so callers
    // can test membership as a plain condition.
    return role.isEmpty() ? std::nullopt : std::optional<QString>(role);
}

QList<qint64> MessageCenter::groupMembers(qint64 gid) const { return groupMemberUids(m_server, gid); }

void MessageCenter::setSiteRole(qint64 uid, const QString &role)
{
    // The role is written twice: the map is what siteRole() looks at first, and the state carries
    // it to the account. Setting only one of them would let the two disagree.
    m_siteRoles.insert(uid, role);
    m_server.state().setRole(uid, role);
}

QString MessageCenter::siteRole(qint64 uid) const
{
    if (const auto it = m_siteRoles.constFind(uid); it != m_siteRoles.cend())
        return *it;
    const Account *account = m_server.state().account(uid);
    return account ? account->role : QStringLiteral("user");
}

bool MessageCenter::isManager(qint64 gid, qint64 uid) const
{
    // A non-member's empty optional equals neither string, so it needs no test of its own.
    const std::optional<QString> role = groupRole(gid, uid);
    return role == QStringLiteral("owner") || role == QStringLiteral("admin");
}

void MessageCenter::setSendRestriction(qint64 uid, const QString &code)
{
    if (code.isEmpty())
        m_restrictions.remove(uid);
    else
        m_restrictions.insert(uid, code);
}

bool MessageCenter::canSee(qint64 uid, const QString &room, const Json &message) const
{
    // A group room goes by the membership of now, not of the time of sending: who leaves loses
    // sight of older messages, and who joins gains it.
    if (room.startsWith(QLatin1Char('G'))) {
        const auto gid = roomTarget(room);
        return gid && groupRole(*gid, uid);
    }
    // A room between two accounts names both sides: "U3|U7" is seen by 3 and by 7 and by no one
    // else. A half that does not parse gives none, which equals no uid.
    if (const qsizetype bar = room.indexOf(QLatin1Char('|')); bar > 0)
        return roomTarget(room.left(bar)) == uid || roomTarget(room.mid(bar + 1)) == uid;
    // A room a test filled for one account: its peer and the message's sender see it.
    const auto sender = message.find("sender_uid");
    return roomTarget(room) == uid || (sender != message.end() && uidOf(*sender) == uid);
}

std::optional<MessageCenter::Visible> MessageCenter::visibleTo(qint64 uid, qint64 mid) const
{
    // An unknown mid and a message the caller may not see both give none, so callers cannot tell
    // the two apart.
    const SyncRooms &rooms = SyncRooms::of(m_server);
    const std::optional<SyncRooms::Location> where = rooms.findMid(mid);
    if (!where)
        return std::nullopt;
    std::optional<Json> message = rooms.message(where->room, where->seq);
    if (!message || !canSee(uid, where->room, *message))
        return std::nullopt;
    return Visible{where->room, where->seq, std::move(*message)};
}

// --- Storing -----------------------------------------------------------------------------------

double MessageCenter::nowSeconds() const
{
    // The replaceable clock counts milliseconds while messages carry seconds: 1500 becomes 1.5.
    const qint64 ms = m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
    return double(ms) / 1000.0;
}

// Runs in a fixed order: repeat, sender, recipient, content, then storing, pushing and telling the
// observer. Each refusal returns before anything is written, so a refused client id is not
// remembered and the same id can succeed later.
std::variant<MessageCenter::Stored, QString> MessageCenter::accept(qint64 sender, const Outgoing &m)
{
    // A repeat is the message already taken in, whatever changed since.
    if (m.clientMid) {
        // The key holds the sender as well, so two accounts may use the same client id without
        // getting each other's message. As this comes before the other checks, a repeat from an
        // account banned in the meantime still gets its first mid, and nothing is pushed again.
        if (const auto first = m_firstCopies.find({sender, *m.clientMid}); first != m_firstCopies.end())
            return first->second;
    }
    if (const Account *account = m_server.state().account(sender); account && account->banned)
        return QStringLiteral("account_banned");
    // The restriction's code is itself the refusal the sender gets.
    if (const auto restriction = m_restrictions.find(sender); restriction != m_restrictions.end())
        return *restriction;
    const std::optional<qint64> target = roomTarget(m.recipient);
    if (!target)
        return QStringLiteral("bad_recipient");
    const bool group = m.recipient.startsWith(QLatin1Char('G'));
    QString room;
    QList<qint64> audience;
    // The sender counts among a group's audience and is skipped when pushing. A private message
    // has the target alone, so one sent to oneself is stored but pushed to nobody.
    if (group) {
        if (!groupRole(*target, sender))
            return QStringLiteral("not_group_member");
        room = m.recipient;
        audience = groupMembers(*target);
    } else {
        if (!m_server.state().account(*target))
            return QStringLiteral("user_not_found");
        room = SyncRooms::conversation(sender, *target);
        audience = {*target};
    }
    if (m.content.isEmpty())
        return QStringLiteral("empty_content");
    // Counted in code points, not UTF-16 units: an emoji made of a surrogate pair counts once.
    // With the default limit 5000 characters pass and 5001 are refused. File hashes and merged
    // forwards are not measured.
    if (m.contentType == QLatin1String("plain") && m.content.toUcs4().size() > m_maxMessageLength)
        return QStringLiteral("message_too_long");

    // The clock is read once, so the stored time and the pushed one agree.
    const double sentAt = nowSeconds();
    Json message = Json::object();
    message["sender_uid"] = sender;
    message["content"] = m.content.toStdString();
    message["content_type"] = m.contentType.toStdString();
    message["send_time"] = sentAt;
    if (m.clientMid)
        message["client_mid"] = m.clientMid->toStdString();
    // -1 stands for no quote, so a quoted mid of 0 would still be written; forwarded works the
    // same way.
    if (m.quote >= 0)
        message["quote"] = m.quote;
    if (m.forwarded >= 0)
        message["forwarded"] = m.forwarded;
    if (m.contentType == QLatin1String("file"))
        message["file_hash"] = m.content.toStdString();
    if (m.durationMs)
        message["duration"] = *m.durationMs;
    // The room's copy carries the mid and room_seq, which are not set here, so both are read back
    // from it. The reference is used again at the end for the observer.
    const Json &stored = SyncRooms::of(m_server).addServerMessage(room, std::move(message));
    const Stored copy{stored.at("mid").get<qint64>(), stored.at("room_seq").get<qint64>()};
    // Remembered only once the message is stored. From here on a resend with this id ends at the
    // top of accept().
    if (m.clientMid)
        m_firstCopies[{sender, *m.clientMid}] = copy;

    // The members' clients read it as the socket delivers new messages.
    Json pushed = Json::object();
    pushed["event"] = m.contentType == QLatin1String("file") ? "message.file"
        : m.contentType == QLatin1String("redirect")         ? "message.redirect"
                                                             : "message.plain";
    pushed["mid"] = copy.mid;
    pushed["sender"] = "U" + std::to_string(sender);
    pushed["content"] = m.content.toStdString();
    // The push carries the send time as text in "title", with three decimals: 1700000000.5 becomes
    // "1700000000.500".
    pushed["title"] = QString::number(sentAt, 'f', 3).toStdString();
    if (m.clientMid)
        pushed["client_mid"] = m.clientMid->toStdString();
    pushed["room_seq"] = copy.seq;
    // This member is what tells a group message from a private one in the push; the target is then
    // a group id, not a uid.
    if (group)
        pushed["group_id"] = *target;
    if (m.quote >= 0)
        pushed["quote"] = m.quote;
    if (m.forwarded >= 0)
        pushed["forwarded"] = m.forwarded;
    if (m.contentType == QLatin1String("file"))
        pushed["file_hash"] = m.content.toStdString();
    if (m.durationMs)
        pushed["duration"] = *m.durationMs;
    if (m.contentType == QLatin1String("redirect"))
        pushed["content_type"] = "redirect";
    Json packet = Json::object();
    packet["type"] = "MESSAGE.NEW";
    packet["message"] = std::move(pushed);
    // A lost push is skipped only here, after storing, so the message still has its place in the
    // room.
    for (const qint64 uid : audience) {
        if (uid != sender && !m_lostPushes.contains(uid))
            m_server.realtime().push(uid, packet);
    }
    // Repeats and refusals have returned long before, so the observer hears of a message once.
    if (m_onStored)
        m_onStored(sender, room, stored);
    return copy;
}

std::variant<qint64, QString> MessageCenter::sendAs(qint64 sender, const QString &recipient, const QString &content)
{
    // Takes the same path as a client's message and meets the same refusals. No client id is set,
    // so the same text sent twice is stored twice, under two mids.
    Outgoing message;
    message.recipient = recipient;
    message.content = content;
    message.contentType = QStringLiteral("plain");
    const std::variant<Stored, QString> result = accept(sender, message);
    if (const auto *stored = std::get_if<Stored>(&result))
        return stored->mid;
    return std::get<QString>(result);
}

Json MessageCenter::savePins() const
{
    // JSON object keys are text, so group 12 is saved under "12" and turned back into a number
    // when restoring.
    Json pins = Json::object();
    for (auto it = m_pins.cbegin(); it != m_pins.cend(); ++it) {
        Json list = Json::array();
        for (const Json &pin : *it)
            list.push_back(pin);
        pins[std::to_string(it.key())] = std::move(list);
    }
    // The next id is saved with the pins so that pins made after a restore do not take an id
    // already in use.
    return Json{{"next_pin_id", m_nextPinId}, {"pins", std::move(pins)}};
}

void MessageCenter::restorePins(const Json &saved)
{
    // The outer test has to come first, as value() throws on anything but an object. Unusable
    // input returns before the clear, so the present pins survive it.
    if (!saved.is_object() || !saved.value("pins", Json()).is_object())
        return;
    // Restoring replaces the pins and does not merge them; a group missing from the saved data
    // ends up with none.
    m_pins.clear();
    for (auto it = saved["pins"].begin(); it != saved["pins"].end(); ++it) {
        if (!it.value().is_array())
            continue;
        QList<Json> &list = m_pins[QString::fromStdString(it.key()).toLongLong()];
        for (const Json &pin : it.value())
            list.append(pin);
    }
    // Saved data without a counter leaves the present one running.
    m_nextPinId = saved.value("next_pin_id", m_nextPinId);
}

// --- Acknowledgements --------------------------------------------------------------------------

bool MessageCenter::sendAck(int connection, const Json &ack)
{
    return m_server.realtime().pushEncrypted(connection, QByteArray::fromStdString(ack.dump()));
}

int MessageCenter::releaseHeldAcks()
{
    int sent = 0;
    while (!m_held.empty()) {
        // Each entry leaves the queue whether or not it can be sent. With three held and one
        // connection closed this returns 2, and heldAcks() is 0 afterwards.
        auto [connection, ack] = std::move(m_held.front());
        m_held.pop_front();
        sent += sendAck(connection, ack) ? 1 : 0;
    }
    return sent;
}

bool MessageCenter::releaseHeldAck(const QString &clientMid)
{
    // Acknowledgements are queued in order of arrival, so the oldest one with this id goes. One
    // held without a client id reads as null here and matches no text.
    const Json wanted = clientMid.toStdString();
    const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const std::pair<int, Json> &entry) {
        return entry.second.value("client_mid", Json()) == wanted;
    });
    if (held == m_held.end())
        return false;
    // Moved out before the erase, which ends the iterator's life. False can thus mean that nothing
    // was held or that the sending failed; in the second case the entry is gone too.
    auto [connection, ack] = std::move(*held);
    m_held.erase(held);
    return sendAck(connection, ack);
}

// --- What happened -----------------------------------------------------------------------------

int MessageCenter::storedCount(const QString &clientMid) const
{
    // Counted in the rooms themselves, not in the table of first copies.
    const Json wanted = clientMid.toStdString();
    // Goes by the client id alone, whoever the sender is, while midOf() asks for the sender as
    // well.
    return SyncRooms::of(m_server).countMessages([&wanted](const Json &message) {
        const auto id = message.find("client_mid");
        return id != message.end() && *id == wanted;
    });
}

std::optional<qint64> MessageCenter::midOf(qint64 senderUid, const QString &clientMid) const
{
    // Only stored messages are in this table, so an id that was refused or lost on the way gives
    // none.
    const auto it = m_firstCopies.find({senderUid, clientMid});
    return it == m_firstCopies.end() ? std::nullopt : std::optional<qint64>(it->second.mid);
}

const QList<Json> &MessageCenter::pins(qint64 gid) const
{
    // The method returns a reference, so a group without pins needs a list that outlives the call.
    // A reference to a real list points into m_pins and should not be kept across changes to the
    // pins.
    static const QList<Json> none;
    const auto it = m_pins.find(gid);
    return it == m_pins.end() ? none : *it;
}

} // namespace pm::fake
