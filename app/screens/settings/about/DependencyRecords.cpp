// SPDX-License-Identifier: GPL-3.0-or-later
#include "DependencyRecords.h"

#include "core/Log.h"

#include <QFile>

namespace pm::about {

namespace {

/// "<key> <length>\n<bytes>\n" at pos; moves pos past it.
bool readField(const QByteArray &data, qsizetype &pos, QByteArray &key, QByteArray &value)
{
    const qsizetype space = data.indexOf(' ', pos);
    const qsizetype eol = data.indexOf('\n', pos);
    // Both searches start at pos, so a key line without a space can find one in a later line;
    // space > eol rejects that.
    if (space < 0 || eol < 0 || space > eol)
        return false;
    key = data.mid(pos, space - pos);
    bool ok = false;
    const qint64 length = data.mid(space + 1, eol - space - 1).toLongLong(&ok);
    const qsizetype start = eol + 1;
    // The extra 1 reserves the closing newline, which keeps data.at() in range. For "name
    // 3\nabc\n" (11 bytes) start is 7, the longest allowed length is 3, the newline is at 10 and
    // pos ends at 11.
    if (!ok || length < 0 || length > data.size() - start - 1 || data.at(start + qsizetype(length)) != '\n')
        return false;
    value = data.mid(start, qsizetype(length));
    pos = start + qsizetype(length) + 1;
    return true;
}

// Matches a whole line including its newline, so "R" does not match "Rx". The size test must come
// first, because sliced() and at() need positions inside the data.
bool atLine(const QByteArray &data, qsizetype pos, QByteArrayView line)
{
    return data.size() - pos >= line.size() + 1 && QByteArrayView(data).sliced(pos, line.size()) == line
        && data.at(pos + line.size()) == '\n';
}

} // namespace

std::optional<QList<DependencyRecord>> parseDependencyList(const QByteArray &data)
{
    static constexpr QByteArrayView kHeader("PMDEPS 1");
    if (!atLine(data, 0, kHeader))
        return std::nullopt;
    qsizetype pos = kHeader.size() + 1;
    QList<DependencyRecord> out;
    for (;;) {
        // The end line takes two bytes and must be the last ones, so trailing data rejects the
        // list. A header followed directly by "E" gives an empty list, not none.
        if (atLine(data, pos, "E"))
            return pos + 2 == data.size() ? std::optional(out) : std::nullopt;
        if (!atLine(data, pos, "R"))
            return std::nullopt;
        pos += 2;
        DependencyRecord r;
        // Markers are looked for only between fields; readField jumps over each value by its
        // length, so a licence text may itself hold a line "R". When the data runs out, the loop
        // ends and the next round finds neither marker, which returns none.
        while (pos < data.size() && !atLine(data, pos, "R") && !atLine(data, pos, "E")) {
            QByteArray key;
            QByteArray raw;
            if (!readField(data, pos, key, raw))
                return std::nullopt;
            // Lengths count bytes, so decoding waits until the field is cut out. A repeated key
            // overwrites the earlier value.
            const QString value = QString::fromUtf8(raw);
            if (key == "name")
                r.name = value;
            else if (key == "description")
                r.description = value;
            else if (key == "version")
                r.version = value;
            else if (key == "homepage")
                r.homepage = value;
            else if (key == "repository")
                r.repository = value;
            else if (key == "licenseText")
                r.licenseText = value;
            else if (key == "spdx")
                r.spdxIdentifiers = value.split(u'\n', Qt::SkipEmptyParts);
            else if (key == "isSdk")
                r.isSdk = value == QLatin1String("1");
            // Fields of later generators are skipped.
        }
        if (r.name.isEmpty())
            return std::nullopt;
        out.append(std::move(r));
    }
}

const QList<DependencyRecord> &dependencyRecords()
{
    // The lambda runs once, on the first call. A missing or malformed list is logged then and
    // stays an empty list for the rest of the run.
    static const QList<DependencyRecord> records = [] {
        QFile file(QStringLiteral(":/Pellmar/licenses/dependencies.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            appLogger().error(QStringLiteral("LicensesPage: the licence list is missing from the build"));
            return QList<DependencyRecord>{};
        }
        std::optional<QList<DependencyRecord>> parsed = parseDependencyList(file.readAll());
        if (!parsed)
            appLogger().error(QStringLiteral("LicensesPage: the licence list does not parse"));
        return parsed.value_or(QList<DependencyRecord>{});
    }();
    return records;
}

QList<DependencyRecord> matchingRecords(const QList<DependencyRecord> &records, const QString &query)
{
    if (query.isEmpty())
        return records;
    // The query is not trimmed: a single space matches the records with a space in their name or
    // description.
    const QString q = query.toLower();
    QList<DependencyRecord> out;
    for (const DependencyRecord &r : records)
        if (r.name.toLower().contains(q) || r.description.toLower().contains(q))
            out.append(r);
    return out;
}

} // namespace pm::about
