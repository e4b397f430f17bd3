// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteTyping.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "services/realtime/ChatWsPacket.h"
#include "shell/startup/Startup.h"

#include <cmath>
#include <stdexcept>

namespace pm {

namespace {

// Keeps a table of what peers are doing in the open room, fed by socket packets and aged by a
// timer. onTypingPacket wraps apply, which filters by type, room and sender, reads the members
// through the helpers below, then adds, replaces or removes one entry. A helper that meets a wrong
// type throws, and onTypingPacket reports it. Views follow the version number, which is raised
// after the table has changed.
const QString kTyping = QStringLiteral("typing");
const QString kUploading = QStringLiteral("uploading");

/// A member that is absent or null.
bool missing(const Json *value) { return !value || value->is_null(); }

[[noreturn]] void wrongKind(const char *member)
{
    throw std::invalid_argument(std::string("typing packet: ") + member + " has the wrong type");
}

/// The room id as text: a text as it stands, a whole number in decimal; none for anything else,
/// which no room key can equal.
std::optional<QString> roomIdText(const Json *value)
{
    if (missing(value))
        return std::nullopt;
    if (value->is_string())
        return json::toQt(value->get<std::string>());
    // The number 12 and the text "12" both match the room key "12".
    if (const std::optional<qint64> n = json::exactInteger(*value))
        return QString::number(*n);
    return std::nullopt;
}

// An absent uid gives none, and apply then ignores the packet quietly; a uid of the wrong type is
// an error.
std::optional<qint64> uidOf(const Json *value)
{
    if (missing(value))
        return std::nullopt;
    const std::optional<qint64> uid = json::exactInteger(*value);
    if (!uid)
        wrongKind("uid");
    return uid;
}

std::optional<qint64> timeOf(const Json *value)
{
    if (missing(value))
        return std::nullopt;
    if (const std::optional<qint64> ms = json::exactInteger(*value))
        return ms;
    if (!value->is_number_float())
        wrongKind("ts");
    const double ms = value->get<double>();
    // Outside this range the conversion to an integer is undefined.
    if (!std::isfinite(ms) || std::abs(ms) >= 9.2e18)
        wrongKind("ts");
    // Cuts toward zero, so 1500.7 becomes 1500. The bound above lies just under 2^63, about
    // 9.22e18.
    return static_cast<qint64>(ms);
}

std::optional<double> progressOf(const Json *value)
{
    if (missing(value))
        return std::nullopt;
    if (!value->is_number())
        wrongKind("progress");
    return value->get<double>();
}

} // namespace

RemoteTyping::RemoteTyping(QObject *parent) : QObject(parent), m_sweepTimer(new Timer(this))
{
    // The sweep compares this clock with the receivedAtMs of the entries, so callers of
    // onTypingPacket must pass times from the same clock.
    connect(m_sweepTimer, &Timer::timeout, this, [this] { sweep(nowMs()); });
    m_sweepTimer->start(kSweepIntervalMs);
}

RemoteTyping::~RemoteTyping() = default;

void RemoteTyping::onTypingPacket(const ChatWsPacket &packet, const QString &roomKey, qint64 ownUid, qint64 nowMs)
{
    try {
        apply(packet, roomKey, ownUid, nowMs);
    } catch (...) {
        // One malformed packet; the next ones are read as usual.
        reportUnhandledAsyncError(std::current_exception());
    }
}

void RemoteTyping::apply(const ChatWsPacket &packet, const QString &roomKey, qint64 ownUid, qint64 nowMs)
{
    const bool start = packet.type == QLatin1String("typing.start");
    if (!start && packet.type != QLatin1String("typing.stop"))
        return;
    const Json &data = packet.data;
    // Tested before the other members are read, so a malformed packet for another room raises no
    // error.
    if (roomIdText(json::member(data, "room_id")) != roomKey)
        return;
    const std::optional<qint64> uid = uidOf(json::member(data, "uid"));
    if (!uid || *uid == ownUid)
        return;
    // Every member is read before anything changes, so a bad one leaves the table as it was.
    const Json *scopeValue = json::member(data, "scope");
    // A packet without a scope counts as typing.
    QString scope = kTyping;
    if (!missing(scopeValue)) {
        if (!scopeValue->is_string())
            wrongKind("scope");
        scope = json::toQt(scopeValue->get<std::string>());
    }
    const qint64 serverTime = timeOf(json::member(data, "ts")).value_or(nowMs);
    // Read for every scope, so a progress of the wrong type rejects a typing packet too, although
    // its value would be dropped below.
    const std::optional<double> progress = progressOf(json::member(data, "progress"));

    const RemoteTypingState next{.uid = *uid,
                                 .scope = scope,
                                 .receivedAtMs = nowMs,
                                 .serverTimeMs = serverTime,
                                 .progress = scope == kUploading ? progress : std::nullopt};
    // The key joins uid and scope: peer 7 may hold "7:typing" and "7:uploading" at once, and a
    // stop removes just the one it names.
    const qsizetype at = indexOf(next.key());
    if (start) {
        if (at >= 0) {
            // A start sent before the one already shown came late.
            if (serverTime < m_entries[at].serverTimeMs)
                return;
            // An equal server time gets here too and renews receivedAtMs, which keeps the entry
            // from going stale.
            m_entries[at] = next;
        } else {
            m_entries.append(next);
        }
    } else {
        // A stop for an entry that already went stale changes nothing and leaves the version
        // alone.
        if (at < 0)
            return;
        m_entries.removeAt(at);
    }
    raiseVersion();
}

void RemoteTyping::sweep(qint64 nowMs)
{
    if (m_entries.isEmpty())
        return;
    // An entry received at 10000 survives a sweep at 15000, whose cutoff is 10000, and goes at
    // 16000.
    const qint64 cutoff = nowMs - kStaleAfterMs;
    const qsizetype removed = m_entries.removeIf(
        [cutoff](const RemoteTypingState &entry) { return entry.receivedAtMs < cutoff; });
    if (removed > 0)
        raiseVersion();
}

void RemoteTyping::clear(bool raise)
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    // Without the raise, views bound to the version are not told that the table was emptied.
    if (raise)
        raiseVersion();
}

QList<RemoteTypingState> RemoteTyping::typingEntries() const { return entriesOfScope(kTyping); }

QList<RemoteTypingState> RemoteTyping::uploadingEntries() const { return entriesOfScope(kUploading); }

// An entry with some other scope appears in neither filtered list, though entries() still holds
// it.
QList<RemoteTypingState> RemoteTyping::entriesOfScope(const QString &scope) const
{
    QList<RemoteTypingState> out;
    for (const RemoteTypingState &entry : m_entries) {
        if (entry.scope == scope)
            out.append(entry);
    }
    return out;
}

void RemoteTyping::raiseVersion()
{
    // Raised before the signal, so a slot that reads typingVersion gets the new number.
    ++m_version;
    emit typingVersionChanged();
}

qsizetype RemoteTyping::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key() == key)
            return i;
    }
    return -1;
}

} // namespace pm
