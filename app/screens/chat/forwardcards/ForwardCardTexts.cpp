// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardCardTexts.h"

#include "services/l10n/LocalizedText.h"

namespace pm {

// Turns a bundle's fields and a language code into the card's wording; it keeps no state and
// leaves profile access to the caller's lookup function.
QString forwardSourceName(const MergedForwardBundle &bundle, const QString &language)
{
    const QString name = bundle.sourceRoomName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    return bundle.sourceIsGroup ? pickForLanguage(language, "Group chat", "群聊", "群聊")
                                : pickForLanguage(language, "Chat", "聊天", "聊天");
}

QString senderDisplayName(std::optional<qint64> uid, const std::optional<QString> &senderName, const QString &language,
                          const ProfileNameLookup &profileName)
{
    const QString given = senderName.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return given;
    // Only a missing or negative uid is unknown; 0 goes on to the lookup and can end as "UID:0".
    if (!uid || *uid < 0)
        return pickForLanguage(language, "Unknown", "未知", "未知");
    // Calling an empty std::function throws, so a caller without a profile source gets the uid
    // text instead.
    const QString cached = profileName ? profileName(*uid).trimmed() : QString();
    return cached.isEmpty() ? QStringLiteral("UID:") + QString::number(*uid) : cached;
}

QString forwardedCountText(qint64 count, const QString &language)
{
    const QString n = QString::number(count);
    if (language == QLatin1String("zh"))
        return n + QStringLiteral(" 条消息");
    if (language == QLatin1String("och"))
        return n + QStringLiteral(" 條訊息");
    return count == 1 ? QStringLiteral("1 message") : n + QStringLiteral(" messages");
}

// A version 1 bundle with no messages is inline too, so being inline does not promise a first
// message.
bool showsInline(const MergedForwardBundle &bundle) { return bundle.version == 1 && bundle.messages.size() <= 1; }

} // namespace pm
