// SPDX-License-Identifier: GPL-3.0-or-later
#include "EssenceMessageTile.h"

#include "PinnedMessagesSheetState.h"

#include "core/Clock.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"

namespace pm {

namespace {
// Builds the row an essence list shows for one message id and hands it to QML as a map. The
// singleton's row() searches the room's cached messages and passes the match, or nothing, to
// essenceTileRow(), which fills name, avatar, time and body from the message, the profiles and the
// table below. Nothing is kept between calls: a row is a snapshot, and the only signal is the one
// for the texts after a language change.
const LocalizedText kTexts[] = {
    {"essence", "Essence", "精华", "精華"},
    {"recalled", "Message recalled", "消息已撤回", "消息已撤回"},
    {"remove", "Remove from essence", "移除精华", "去其糟粕"},
};
QString text(const char *key) { return L10n::instance().text(kTexts, QString::fromLatin1(key)); }
} // namespace

QVariantMap essenceTileRow(qint64 mid, const std::optional<ChatMessage> &message, qint64 nowMs)
{
    QString name;
    QString time;
    QString body;
    QString avatar;
    // Stays true for every substitute body (file name, label or mid); only the message's own text
    // clears it.
    bool muted = true;
    if (message) {
        const ChatDataService &data = ChatDataService::instance();
        const std::optional<UserProfile> &own = AuthState::instance().profile();
        const QString given = message->senderName().value_or(QString()).trimmed();
        const std::optional<qint64> uid = message->senderUid();
        if (message->isMe()) {
            name = !given.isEmpty() ? given : (own && !own->username.isEmpty() ? own->username : QStringLiteral("You"));
            if (own)
                avatar = own->avatarUrl().value_or(QString());
        } else {
            // Profiles are looked up by "U" and the uid, so uid 42 is asked for as "U42".
            const std::optional<UserProfile> cached = uid ? data.profileFor(QStringLiteral("U") + QString::number(*uid))
                                                          : std::nullopt;
            name = !given.isEmpty() ? given : (cached ? cached->username : QString());
            if (cached)
                avatar = cached->avatarUrl().value_or(QString());
        }
        // The profile's picture wins; the one carried by the message fills in when the profile or
        // its avatar is missing.
        if (avatar.isEmpty())
            avatar = message->senderAvatar().value_or(QString());
        time = pinTimeLabel(nowMs, message->timestampMs());
        // The order decides: a deleted message that still has text or media shows that, and the
        // recalled text comes after both.
        if (!message->text().isEmpty()) {
            body = message->text();
            muted = false;
        } else if (message->media()) {
            body = message->media()->fileName.value_or(QString());
            if (body.isEmpty())
                body = text("essence");
        } else if (message->isDeleted()) {
            body = text("recalled");
        } else {
            body = QString::number(mid);
        }
    } else {
        body = QString::number(mid);
    }
    return {{QStringLiteral("mid"), mid},   {QStringLiteral("name"), name},   {QStringLiteral("time"), time},
            {QStringLiteral("body"), body}, {QStringLiteral("muted"), muted}, {QStringLiteral("avatarUrl"), avatar}};
}

EssenceTiles::EssenceTiles(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &EssenceTiles::textsChanged);
}

QVariantMap EssenceTiles::texts() const { return L10n::instance().texts(kTexts); }

QVariantMap EssenceTiles::row(const QString &roomKey, qint64 mid) const
{
    ChatDataService &data = ChatDataService::instance();
    std::optional<ChatMessage> found;
    for (const ChatMessage &m : data.messagesFor(roomKey)) {
        // A message that has no mid yet compares unequal to the number, so it cannot match.
        if (m.mid() == mid) {
            found = m;
            break;
        }
    }
    return essenceTileRow(mid, found, nowMs());
}

} // namespace pm
