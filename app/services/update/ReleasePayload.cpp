// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReleasePayload.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace pm::update {

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("v?([0-9]+(?:\\.[0-9]+){0,3}(?:-[A-Za-z0-9._-]+)?)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString cleanReleaseNotes(const QString &text)
{
    const qsizetype newline = text.indexOf(u'\n');
    QString first = newline < 0 ? text : text.left(newline);
    const QString rest = newline < 0 ? QString() : text.mid(newline);
    static const QRegularExpression separators(QStringLiteral("^[-\u2013\u2014:\uFF1A|]+"));
    first = first.trimmed().remove(separators).trimmed();
    return (first.isEmpty() ? rest : first + rest).trimmed();
}

std::optional<ReleaseInfo> parseReleasePayload(const QString &payload)
{
    QString text = payload;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').remove(QChar(0xFEFF));
    text = text.trimmed();
    // An HTML page (an error page, a captive portal) is never read as a version; a "<" in the
    // notes ("< 5 MB") is just text.
    if (text.isEmpty() || text.startsWith(u'<'))
        return std::nullopt;
    // The first version-like token: dotted numbers, or a number right after a "v" that starts a
    // word ("v2"); a lone number ("2 fixes") or a "v" inside a word ("rev5") is no version.
    QRegularExpressionMatchIterator matches = versionPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString version = match.captured(1).trimmed();
        const bool prefixed = match.capturedStart(1) > match.capturedStart(0);
        const bool wordStart = match.capturedStart(0) == 0 || !text.at(match.capturedStart(0) - 1).isLetterOrNumber();
        if (!wordStart || (!prefixed && !version.contains(u'.')))
            continue;
        return ReleaseInfo{version, cleanReleaseNotes(text.mid(match.capturedEnd(0)))};
    }
    return std::nullopt;
}

namespace {

struct ParsedVersion {
    QList<qint64> numbers;
    QString preRelease; // empty for a release
};

qint64 numericPrefix(QStringView piece)
{
    qsizetype digits = 0;
    while (digits < piece.size() && digits < 18 && piece.at(digits).isDigit() && piece.at(digits).unicode() < 128)
        ++digits;
    return digits == 0 ? 0 : piece.left(digits).toLongLong();
}

ParsedVersion parse(const QString &raw)
{
    QString core = raw.section(u'+', 0, 0).trimmed();
    if (core.startsWith(u'v') || core.startsWith(u'V'))
        core.remove(0, 1);
    ParsedVersion out;
    const qsizetype dash = core.indexOf(u'-');
    if (dash >= 0) {
        out.preRelease = core.mid(dash + 1);
        core.truncate(dash);
    }
    for (const QString &piece : core.split(u'.'))
        out.numbers.append(numericPrefix(QStringView(piece).trimmed()));
    return out;
}

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Dot-separated identifiers: numbers numerically and before words, words by character code;
// a shorter list that is a prefix of the other is older.
int comparePreRelease(const QString &a, const QString &b)
{
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype i = 0; i < std::min(pa.size(), pb.size()); ++i) {
        bool na = false;
        bool nb = false;
        const qint64 va = pa.at(i).toLongLong(&na);
        const qint64 vb = pb.at(i).toLongLong(&nb);
        if (na && nb && va != vb)
            return sign(va - vb);
        if (na != nb)
            return na ? -1 : 1;
        if (!na) {
            const int c = pa.at(i).compare(pb.at(i));
            if (c != 0)
                return sign(c);
        }
    }
    return sign(qint64(pa.size()) - qint64(pb.size()));
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const ParsedVersion va = parse(a);
    const ParsedVersion vb = parse(b);
    const qsizetype length = std::max(va.numbers.size(), vb.numbers.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = va.numbers.value(i, 0);
        const qint64 y = vb.numbers.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (va.preRelease.isEmpty() != vb.preRelease.isEmpty())
        return va.preRelease.isEmpty() ? 1 : -1;
    return comparePreRelease(va.preRelease, vb.preRelease);
}

QString replyText(const QByteArray &body) { return QString::fromUtf8(body); }

} // namespace pm::update
