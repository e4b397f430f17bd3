// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardTargets.h"

#include <QSet>

namespace pm {

// Works out which chats a message can be forwarded to, what a forward sends and what its local
// copy holds. Candidates are gathered first and then filtered by the search text to give the rows
// of the list model. For the forward itself, forwardContentOf decides before the request whether
// the message can go, and forwardedCopy builds the message to store after the reply. The functions
// keep no state and work only on their arguments.
QList<ForwardTarget> forwardCandidates(const QList<ContactEntry> &contacts, const QList<ChatRoomSummary> &rooms)
{
    QList<ForwardTarget> out;
    QSet<QString> taken;
    auto add = [&](const QString &key, const QString &name, const std::optional<QString> &avatar) {
        if (taken.contains(key))
            return;
        taken.insert(key);
        // A group can also stand in the contact list; it still is a group.
        out.append({key, name, avatar, isGroupRoomKey(key)});
    };
    for (const ContactEntry &c : contacts)
        add(c.roomKey, c.name, c.avatarUrl);
    // With contacts U1 and G5 and rooms U2, G5 and G8, the result is U1, G5, G8: U2 lacks the G,
    // and G5 keeps its contact entry.
    for (const ChatRoomSummary &r : rooms)
        if (r.key.startsWith(u'G'))
            add(r.key, r.name, r.avatarUrl);
    return out;
}

QList<ForwardTarget> filterForwardTargets(const QList<ForwardTarget> &targets, const QString &query)
{
    // The query " U1 " becomes "u1", which matches the room key "U12" as well as "U1".
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return targets;
    QList<ForwardTarget> out;
    for (const ForwardTarget &t : targets)
        if (t.name.toLower().contains(q) || t.roomKey.toLower().contains(q))
            out.append(t);
    return out;
}

std::optional<ForwardContent> forwardContentOf(const ChatMessage &message)
{
    // A merged forward's content is its bundle; sent again as text it would arrive empty.
    if (message.type() == MessageType::mergedForward || message.contentType() == QLatin1String("redirect")
        || message.mergedForward())
        return std::nullopt;
    // An empty hash counts as none, so the message type then decides: text goes as plain, anything
    // else cannot be sent.
    const std::optional<QString> hash = message.media() && message.media()->fileHash
            && !message.media()->fileHash->isEmpty()
        ? message.media()->fileHash
        : std::nullopt;
    // The hash is tested before the type, so a message with a file goes as that file and its text
    // is not sent. The hash serves as the content too.
    if (hash)
        return ForwardContent{*hash, QStringLiteral("file"), hash};
    if (message.type() != MessageType::text)
        return std::nullopt; // a file message without its file
    return ForwardContent{message.text(), QStringLiteral("plain"), std::nullopt};
}

ChatMessage forwardedCopy(const ChatMessage &original, const ForwardSender &sender, std::optional<qint64> mid,
                          const QString &clientMid, qint64 nowMs)
{
    // The preview describes the original message, while the data below describes the new one; the
    // two mids must not be mixed up.
    MessagePreview preview;
    preview.mid = original.mid();
    preview.senderUid = original.senderUid();
    preview.senderName = original.isMe() ? std::optional<QString>(sender.username) : original.senderName();
    preview.content = original.text();
    preview.contentType = original.type() == MessageType::file ? QStringLiteral("file") : QStringLiteral("plain");
    if (original.media()) {
        preview.fileHash = original.media()->fileHash;
        preview.fileName = original.media()->fileName;
    }

    ChatMessageData d;
    // The client id serves as the id because the server may have named no mid.
    d.id = clientMid;
    d.clientMid = clientMid;
    d.mid = mid;
    d.senderUid = sender.uid;
    d.status = MessageStatus::sent;
    d.text = original.text();
    d.timestampMs = nowMs;
    d.isMe = true;
    d.type = original.type();
    d.media = original.media();
    d.contentType = QStringLiteral("plain");
    d.forwardedMid = original.mid();
    d.forwardPreview = preview;
    return ChatMessage(std::move(d));
}

// The function after the role list returns the room key, which is unique among the rows because
// forwardCandidates lets each key through once. A missing avatar is given as an empty string.
ForwardTargetListModel::ForwardTargetListModel(QObject *parent)
    : RecordListModel(
        {{RoomKeyRole, "roomKey", [](const ForwardTarget &t) { return QVariant(t.roomKey); }},
         {NameRole, "name", [](const ForwardTarget &t) { return QVariant(t.name); }},
         {AvatarUrlRole, "avatarUrl", [](const ForwardTarget &t) { return QVariant(t.avatarUrl.value_or(QString())); }},
         {IsGroupRole, "isGroup", [](const ForwardTarget &t) { return QVariant(t.isGroup); }}},
        [](const ForwardTarget &t) { return t.roomKey; }, parent)
{}

} // namespace pm
