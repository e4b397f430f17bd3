// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatListFormat.h"

#include "services/l10n/LocalizedText.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace pm {

namespace {
constexpr qint64 kDayUs = 86'400'000'000;

/// One locale per language, made once: the weekday names come from it.
const QLocale &localeFor(const QString &language)
{
    static QHash<QString, QLocale> cache;
    // Classical Chinese reads the simplified Chinese weekday names.
    const QString code = language == QLatin1String("och") || language == QLatin1String("zh") ? QStringLiteral("zh_CN")
                                                                                             : QStringLiteral("en_US");
    auto it = cache.find(code);
    if (it == cache.end())
        it = cache.insert(code, QLocale(code));
    return *it;
}
} // namespace

QString formatChatListTime(qint64 timeMs, qint64 nowMs, const QString &language)
{
    // A chat list relabels every row on each change: the label of one time stays the same for the
    // rest of the minute, in one language.
    struct Cached {
        qint64 minute = -1;
        QString language;
        QHash<qint64, QString> labels;
    };
    static Cached cache;
    const qint64 minute = nowMs / 60'000;
    if (cache.minute != minute || cache.language != language) {
        cache.minute = minute;
        cache.language = language;
        cache.labels.clear();
    }
    if (const auto hit = cache.labels.constFind(timeMs); hit != cache.labels.constEnd())
        return *hit;
    QString label = formatChatListTimeUncached(timeMs, nowMs, language);
    if (cache.labels.size() < 10'000)
        cache.labels.insert(timeMs, label);
    return label;
}

QString formatChatListTimeUncached(qint64 timeMs, qint64 nowMs, const QString &language)
{
    const qint64 days = (nowMs - timeMs) * 1000 / kDayUs; // truncates toward zero
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs);
    if (days == 0)
        return local.toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return pickForLanguage(language, "Yesterday", "昨天", "昨日");
    if (days < 7)
        return localeFor(language).toString(local.date(), QStringLiteral("ddd"));
    return local.toString(QStringLiteral("MM/dd"));
}

std::optional<qint64> wholeDecimal(QStringView text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> directPeerUid(const QString &roomKey)
{
    if (!roomKey.startsWith(u'U'))
        return std::nullopt;
    return wholeDecimal(QStringView(roomKey).mid(1));
}

QString chatListBadgeText(qint64 count) { return count > 999 ? QStringLiteral("999+") : QString::number(count); }

QString compactBadgeText(qint64 count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

} // namespace pm
