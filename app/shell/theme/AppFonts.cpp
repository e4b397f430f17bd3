// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFonts.h"

#include "core/Log.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QtEndian>

#include <algorithm>

namespace pm {

namespace fonts {

namespace {
// Read only when the font database does not already list the CJK family; the path also goes into
// the warning when the font cannot be had.
constexpr auto kCjkFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Asks the font database first and falls back to the file. A failure is logged and nothing is
// returned, so callers go on without the font.
void ensureFamily(const char *family, const char *file)
{
    // A family that is already installed is used as it is; the same font is not registered a
    // second time from the file.
    if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
        return;
    // The existence test comes first, so a missing file never reaches the font database. A file
    // that exists but cannot be read as a font gives a negative id and ends in the same warning.
    if (!QFile::exists(QString::fromLatin1(file)) || QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
        appLogger().warning(QStringLiteral("AppFonts: font not available: ") + QString::fromLatin1(family),
                            QString::fromLatin1(file));
}

// Big-endian reads that fail (nullopt) past the end instead of reading out of bounds.
std::optional<quint32> u32(const QByteArray &b, qsizetype at)
{
    // The whole value has to fit: in a 12-byte array offset 8 is the last that can be read, and 9
    // already gives nullopt.
    if (at < 0 || at + 4 > b.size())
        return std::nullopt;
    // Reading through the pointer needs no alignment, which matters because an offset taken from a
    // font file can be odd.
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The two-byte counterpart of u32, with the same rule at the end of the array.
std::optional<quint16> u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return std::nullopt;
    return qFromBigEndian<quint16>(b.constData() + at);
}

// Appends in font byte order whatever the host's order is: 0x00010000 becomes the bytes 00 01 00
// 00.
void put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToBigEndian(v, raw);
    b.append(raw, 4);
}

void put16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToBigEndian(v, raw);
    b.append(raw, 2);
}

// One font table on its way between two files. The data is held unpacked and without padding, so
// its size is the length written to the directory; buildSfnt adds the padding.
struct Table {
    quint32 tag = 0;
    QByteArray data;
};

// The sfnt checksum: the table read as big-endian 32-bit words and summed, with overflow wrapping
// as the format defines it. The five bytes 00 00 00 01 02 give 0x00000001 + 0x02000000 =
// 0x02000001.
quint32 tableChecksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        // Bytes past the end count as zero, so the sum equals that of the padded table in the
        // file. The cast to quint8 keeps bytes from 0x80 up from being sign-extended into the
        // higher bits.
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? static_cast<quint8>(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Writes a 12-byte header, a directory of 16 bytes per table and then the table data. Offsets and
// checksums are worked out afresh, so callers may change a table's content or length freely. The
// list is taken by value because it is sorted here.
QByteArray buildSfnt(quint32 version, QList<Table> tables)
{
    // The directory has to be in ascending tag order, since readers may search it by bisection.
    // The data follows in the same order, which the running offset below relies on.
    std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });
    const auto n = static_cast<quint16>(tables.size());
    quint16 entrySelector = 0;
    // Finds the largest power of two that is not above the table count. For 10 tables the loop
    // stops at 3 (8 <= 10 < 16), which gives a searchRange of 128 and a last header field of 160 -
    // 128 = 32.
    while ((2u << entrySelector) <= n)
        ++entrySelector;
    const auto searchRange = static_cast<quint16>(16u << entrySelector);
    QByteArray out;
    put32(out, version);
    put16(out, n);
    put16(out, searchRange);
    put16(out, entrySelector);
    put16(out, static_cast<quint16>(n * 16 - searchRange));
    // The first table starts right behind the directory: with 10 tables at 12 + 160 = 172.
    quint32 offset = 12 + 16u * n;
    for (const Table &t : tables) {
        put32(out, t.tag);
        put32(out, tableChecksum(t.data));
        put32(out, offset);
        put32(out, static_cast<quint32>(t.data.size()));
        // Each table starts on a four-byte boundary: one of 5 bytes moves the offset on by 8,
        // while the directory keeps its true length of 5. This rounding must match the padding
        // appended below, or every later offset would be wrong.
        offset += (static_cast<quint32>(t.data.size()) + 3) & ~3u;
    }
    for (const Table &t : tables) {
        out.append(t.data);
        // The outer remainder turns a padding of 4 into 0 for tables that already end on a
        // boundary: 5 bytes get 3 zeros, 8 bytes get none.
        out.append(QByteArray((4 - t.data.size() % 4) % 4, '\0'));
    }
    return out;
}

// Packs a four-character literal the way u32 reads it from a file, so the two can be compared
// directly: "name" is 0x6E616D65. The array size of 5 (four characters and the terminator) makes a
// literal of another length fail to compile.
constexpr quint32 tag(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) | quint8(s[3]);
}

// Encodes a replacement name for one record of the name table. The platform decides the encoding,
// so the same text can take a different number of bytes in each record.
QByteArray encodeName(quint16 platformId, const QString &text)
{
    // Macintosh records are single-byte; Unicode and Windows records are UTF-16 big-endian.
    if (platformId == 1)
        return text.toLatin1();
    QByteArray out;
    // Goes by UTF-16 code units, so a character outside the basic plane is written as its two
    // surrogates. "AB" becomes 00 41 00 42.
    for (QChar c : text)
        put16(out, c.unicode());
    return out;
}

} // namespace

// Unpacks each table listed in the WOFF directory and lets buildSfnt lay them out as a plain font.
// One bad entry gives up the whole font, so a caller gets either a full set of tables or an empty
// array.
QByteArray sfntFromWoff(const QByteArray &woff)
{
    // The flavor is the sfnt version of the wrapped font and is handed on unchanged to the rebuilt
    // one.
    const auto signature = u32(woff, 0), flavor = u32(woff, 4);
    const auto numTables = u16(woff, 12);
    if (!signature || *signature != tag("wOFF") || !flavor || !numTables)
        return {};
    QList<Table> tables;
    for (int i = 0; i < *numTables; ++i) {
        // The WOFF header takes 44 bytes and each directory entry 20, so the third entry (i = 2)
        // starts at 84.
        const qsizetype at = 44 + 20 * i;
        const auto t = u32(woff, at), offset = u32(woff, at + 4), compLength = u32(woff, at + 8),
                   origLength = u32(woff, at + 12);
        // The offset is widened before the addition, so with a 64-bit qsizetype two large 32-bit
        // values cannot wrap round to a small sum that passes the test.
        if (!t || !offset || !compLength || !origLength || qsizetype(*offset) + *compLength > woff.size())
            return {};
        QByteArray data = woff.mid(*offset, *compLength);
        // WOFF stores a table as it is when compression would not make it smaller; equal lengths
        // therefore mean raw data that must not go through qUncompress.
        if (*compLength < *origLength) {
            // qUncompress wants the expected size in front of the zlib stream.
            QByteArray framed;
            put32(framed, *origLength);
            data = qUncompress(framed + data);
        }
        // Also catches a failed decompression, for which qUncompress answers an empty array, and
        // an entry whose stored length is larger than its original one.
        if (data.size() != qsizetype(*origLength))
            return {};
        tables.append(Table{*t, data});
    }
    return buildSfnt(*flavor, tables);
}

// Takes the font apart, writes a new name table and puts everything together again, because a name
// of another length shifts the tables behind it. Empty input fails the first read and comes back
// empty, so the result of sfntFromWoff can be passed in unchecked.
QByteArray withFamilyName(const QByteArray &sfnt, const QString &family)
{
    const auto version = u32(sfnt, 0);
    const auto numTables = u16(sfnt, 4);
    if (!version || !numTables)
        return {};
    QList<Table> tables;
    qsizetype nameIndex = -1;
    for (int i = 0; i < *numTables; ++i) {
        // Entries of 16 bytes follow the 12-byte header, the second one at 28. The checksum at +4
        // is not read, since buildSfnt computes it anew.
        const qsizetype at = 12 + 16 * i;
        const auto t = u32(sfnt, at), offset = u32(sfnt, at + 8), length = u32(sfnt, at + 12);
        if (!t || !offset || !length || qsizetype(*offset) + *length > sfnt.size())
            return {};
        // Taken before the append, the list's size is the index this table is about to get.
        if (*t == tag("name"))
            nameIndex = tables.size();
        tables.append(Table{*t, sfnt.mid(*offset, *length)});
    }
    if (nameIndex < 0)
        return {};
    // A reference into the list, not a copy: no table may be added or removed while it is in use,
    // and it shows the new content once the rebuilt table is stored.
    const QByteArray &name = tables[nameIndex].data;
    const auto count = u16(name, 2), storage = u16(name, 4);
    if (!count || !storage)
        return {};
    // PostScript names may not contain spaces: "Pellmar Material Icons" becomes
    // "PellmarMaterialIcons".
    QString postScript = family;
    postScript.remove(QLatin1Char(' '));
    // Records and texts are collected apart because the texts start behind the last record, and
    // how many records are kept is known only after the loop.
    QByteArray records, strings;
    for (int i = 0; i < *count; ++i) {
        // The name table has a 6-byte header and 12-byte records, so the third record starts at
        // 30. The text offset in a record counts from the start of the string storage, not of the
        // table.
        const qsizetype at = 6 + 12 * i;
        const auto platformId = u16(name, at), encodingId = u16(name, at + 2), languageId = u16(name, at + 4),
                   nameId = u16(name, at + 6), length = u16(name, at + 8), offset = u16(name, at + 10);
        if (!platformId || !encodingId || !languageId || !nameId || !length || !offset
            || qsizetype(*storage) + *offset + *length > name.size())
            return {};
        if (*languageId >= 0x8000) // language-tag records of format 1 are dropped with the tags
            continue;
        QByteArray text;
        switch (*nameId) {
        case 1:
        case 4:
        case 16:
        case 21: text = encodeName(*platformId, family); break;
        case 6: text = encodeName(*platformId, postScript); break;
        default: text = name.mid(*storage + *offset, *length); break;
        }
        put16(records, *platformId);
        put16(records, *encodingId);
        put16(records, *languageId);
        put16(records, *nameId);
        put16(records, static_cast<quint16>(text.size()));
        // The text's offset is the storage size before it is appended, so this has to come before
        // the append. After a first text of 22 UTF-16 characters the next record gets offset 44.
        put16(records, static_cast<quint16>(strings.size()));
        strings.append(text);
    }
    // Counted from the bytes written, as the font's own count would include the dropped records.
    const auto kept = static_cast<quint16>(records.size() / 12);
    QByteArray rebuilt;
    // Format 0 has no language tags, which fits the records kept above.
    put16(rebuilt, 0);
    put16(rebuilt, kept);
    // The texts begin behind the header and the kept records: with 4 records at 6 + 48 = 54.
    put16(rebuilt, static_cast<quint16>(6 + records.size()));
    rebuilt.append(records);
    rebuilt.append(strings);
    tables[nameIndex].data = rebuilt;
    return buildSfnt(*version, tables);
}

// Converts the resource at the first call and keeps the result for the life of the process. A
// failure is kept too: an empty result stays empty and is not tried again.
QByteArray iconFontData()
{
    static const QByteArray data = [] {
        QFile f(QString::fromLatin1(kIconFontResource));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        // The family has to be set before registration, because the font database takes it from
        // the name table.
        return withFamilyName(sfntFromWoff(f.readAll()), QString::fromLatin1(kIconFamily));
    }();
    return data;
}

// Needs a QGuiApplication, as the font database does. A font that cannot be had leaves a warning
// in the log and does not stop the other one from being set up.
void ensureAppFonts()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a font that failed is not tried again and its warning is not
    // repeated by later calls.
    done = true;
    ensureFamily(kCjkFamily, kCjkFile);
    // Made whether or not the CJK family was found. Text that asks for the default family is then
    // looked up under the name the installed font really has.
    QFont::insertSubstitution(QString::fromLatin1(kDefaultFamily), QString::fromLatin1(kCjkFamily));
    const QByteArray icons = iconFontData();
    // Empty data is caught before the font database sees it; both kinds of failure end in the same
    // warning.
    if (icons.isEmpty() || QFontDatabase::addApplicationFontFromData(icons) < 0)
        appLogger().warning(QStringLiteral("AppFonts: font not available: ") + QString::fromLatin1(kIconFamily),
                            QString::fromLatin1(kIconFontResource));
}

// The default family exists as a substitution, which the font database does not list, so the
// question is put for the family it maps to. Asking for "Noto Sans SC" is thus answered by whether
// "Noto Sans CJK SC" is there.
bool hasFamily(const QString &family)
{
    if (family == QLatin1String(kDefaultFamily))
        return QFontDatabase::hasFamily(QString::fromLatin1(kCjkFamily));
    return QFontDatabase::hasFamily(family);
}

} // namespace fonts

// Creating the object registers the fonts, so QML that reaches a glyph through this singleton
// finds the icon font already set up. Further objects cost nothing, as ensureAppFonts returns at
// once after its first run.
MaterialIcons::MaterialIcons(QObject *parent) : QObject(parent) { fonts::ensureAppFonts(); }

} // namespace pm
