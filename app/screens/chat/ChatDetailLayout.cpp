// SPDX-License-Identifier: GPL-3.0-or-later
// The chat detail screen's layout texts: the selection title, the typing line and the rows that
// stand for the peers' uploads.
#include "ChatDetailState.h"

#include "RemoteTyping.h"
#include "core/Clock.h"
#include "home/ChatListFormat.h"
#include "list/MessageListFormat.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"

namespace pm {

// A room without a single peer gives an invalid QVariant, which QML sees as undefined instead of a
// uid of 0.
QVariant ChatDetailState::peerUidValue() const
{
    const std::optional<qint64> uid = directPeerUid(m_roomKey);
    return uid ? QVariant(*uid) : QVariant();
}

void ChatDetailState::openGroupProfile(QObject *router)
{
    if (!router || !m_roomSummary || m_roomSummary->type != ChatType::group || !m_roomKey.startsWith(u'G'))
        return;
    const QVariantMap extra{{QStringLiteral("groupName"), m_roomSummary->name}};
    // The route takes the id without its letter, so "G42" opens "/group/42". The map is wrapped in
    // a QVariant because invokeMethod matches argument types by name, and push is called with a
    // QVariant.
    QMetaObject::invokeMethod(router, "push", Q_ARG(QString, QStringLiteral("/group/") + m_roomKey.mid(1)),
                              Q_ARG(QVariant, QVariant(extra)));
}

// Zero or less gives the prompt to select. In English 1 has its own text, though it reads the same
// way as "3 selected", and the two Chinese forms need no plural.
QString ChatDetailState::selectionTitle(int count)
{
    const QString language = L10n::instance().language();
    if (count <= 0)
        return pickForLanguage(language, "Select messages", "选择消息", "擇訊息");
    if (language == QLatin1String("zh"))
        return QString::number(count) + QStringLiteral(" 条已选");
    if (language == QLatin1String("och"))
        return QString::number(count) + QStringLiteral(" 條已選");
    return count == 1 ? QStringLiteral("1 selected") : QString::number(count) + QStringLiteral(" selected");
}

QString ChatDetailState::typingLine(const QList<RemoteTypingState> &entries, const QString &language)
{
    QList<qint64> uids;
    // A uid counts once, in the order of its first entry, and entries of another scope are left
    // out. The first uid found is the one named in the line.
    for (const RemoteTypingState &e : entries)
        if (e.scope == QLatin1String("typing") && !uids.contains(e.uid))
            uids << e.uid;
    if (uids.isEmpty())
        return {};
    const ChatDataService &data = ChatDataService::instance();
    const QString first = data.displayNameForUid(uids.first());
    if (uids.size() == 1)
        return first + pickForLanguage(language, " is typing...", " 正在输入...", " 方輸入中...");
    // Two people are both named. Without this case the count below would read "and 1 others".
    if (uids.size() == 2) {
        const QString second = data.displayNameForUid(uids.at(1));
        return first + pickForLanguage(language, " and ", " 和 ", " 與 ") + second
            + pickForLanguage(language, " are typing...", " 正在输入...", " 方輸入中...");
    }
    // The person named is not among the others: with four typing, the line names one and adds "and
    // 3 others".
    const QString others = QString::number(uids.size() - 1);
    if (language == QLatin1String("zh"))
        return first + QStringLiteral(" 和其他 ") + others + QStringLiteral(" 人正在输入...");
    if (language == QLatin1String("och"))
        return first + QStringLiteral(" 與餘 ") + others + QStringLiteral(" 人方輸入中...");
    return first + QStringLiteral(" and ") + others + QStringLiteral(" others are typing...");
}

QString ChatDetailState::typingText() const
{
    return m_remoteTyping ? typingLine(m_remoteTyping->typingEntries(), L10n::instance().language()) : QString();
}

// Joins the entry keys in their order, so the text changes when someone starts or stops typing,
// even where typingLine would read the same. With nobody typing it is a fixed text.
QString ChatDetailState::typingKey() const
{
    const QList<RemoteTypingState> entries = m_remoteTyping ? m_remoteTyping->typingEntries()
                                                            : QList<RemoteTypingState>();
    if (entries.isEmpty())
        return QStringLiteral("typing-indicator-none");
    QStringList parts;
    for (const RemoteTypingState &e : entries)
        parts << e.key();
    return parts.join(u',');
}

// Builds a message for each running upload of a peer, made anew on every call from the typing
// state and not added to the room's list.
QList<ChatMessage> ChatDetailState::uploadPlaceholderMessages() const
{
    QList<ChatMessage> out;
    if (!m_remoteTyping)
        return out;
    const ChatDataService &data = ChatDataService::instance();
    for (const RemoteTypingState &e : m_remoteTyping->uploadingEntries()) {
        const std::optional<UserProfile> profile = data.profileFor(QStringLiteral("U") + QString::number(e.uid));
        ChatMessageData d;
        // The id depends on the uid alone, for example "upload-placeholder-7", so it stays the
        // same while the progress moves.
        d.id = QStringLiteral("upload-placeholder-") + QString::number(e.uid);
        d.senderUid = e.uid;
        d.status = MessageStatus::sent;
        d.timestampMs = nowMs();
        d.isMe = false;
        // A missing profile or an empty name falls back to "User 7" for uid 7.
        d.senderName = profile && !profile->username.isEmpty() ? profile->username
                                                               : QStringLiteral("User ") + QString::number(e.uid);
        d.senderAvatar = profile ? profile->avatarUrl() : std::nullopt;
        d.isUploadPlaceholder = true;
        // An upload that has not reported progress yet starts at 0.
        d.uploadProgress = e.progress.value_or(0);
        out << ChatMessage(std::move(d));
    }
    return out;
}

// Turns the placeholders into plain maps for the view. A missing avatar becomes an empty string
// and missing progress 0, so the view has no absent values to handle.
QVariantList ChatDetailState::uploadPlaceholders() const
{
    QVariantList out;
    for (const ChatMessage &m : uploadPlaceholderMessages())
        out << QVariantMap{{QStringLiteral("id"), m.id()},
                           {QStringLiteral("senderName"), messagelist::placeholderSenderLabel(m)},
                           {QStringLiteral("avatarUrl"), m.senderAvatar().value_or(QString())},
                           {QStringLiteral("progress"), m.uploadProgress().value_or(0)}};
    return out;
}

} // namespace pm
