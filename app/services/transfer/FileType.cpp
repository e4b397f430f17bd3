// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileType.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <array>

namespace pm {

namespace {

// Finds a file's type from its bytes and puts a matching extension on its name. detectFileType
// tries fixed leading bytes first, then a text probe for SVG, then unpacks gzip data and scans its
// JSON for sticker keys; the name decides only when none of these match. fixFileExtension builds
// on that result and leaves the name alone when the type stays unknown. The functions share no
// changing state, so they can be called in any order.
constexpr qsizetype kSvgProbeBytes = 4096;
constexpr qsizetype kSvgTagBefore = 512;

bool startsWith(QByteArrayView bytes, QByteArrayView magic) { return bytes.startsWith(magic); }

bool isSvgText(QByteArrayView bytes)
{
    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Stateless: a character cut at the end of the probe counts as malformed.
    QString text = strict(bytes.first(std::min(bytes.size(), kSvgProbeBytes)));
    if (strict.hasError())
        return false;
    // The decoder is told to keep a leading byte order mark as a character. It does not count as a
    // space, so left in place it would end the whitespace skip below at once.
    const qsizetype bom = text.indexOf(QChar(0xFEFF));
    if (bom >= 0)
        text.remove(bom, 1);
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    // Lower-casing never shortens text, so this prefix holds every "<svg" that starts in time.
    const QString head = QStringView(text).sliced(start).left(kSvgTagBefore + 4).toString().toLower();
    const qsizetype at = head.indexOf(QLatin1String("<svg"));
    return at >= 0 && at < kSvgTagBefore;
}

/// Notes the keys of the top-level object while the parser checks the whole document, so a
/// large sticker never becomes a tree in memory.
class TopLevelKeys : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override
    {
        // Tested before the depth goes up, so only an outermost object sets the flag; a document
        // whose root is an array never does.
        if (m_depth == 0)
            m_object = true;
        ++m_depth;
        return true;
    }
    bool key(string_t &key) override
    {
        // Depth 1 here means the root object: an object inside a root array has its keys at depth
        // 2, as do the objects nested directly in the root.
        if (m_depth == 1) {
            m_tgs = m_tgs || key == "tgs";
            m_v = m_v || key == "v";
            m_layers = m_layers || key == "layers";
        }
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        ++m_depth;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    // Returning false makes sax_parse report failure, so keys noted before a syntax error do not
    // count.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    // Only the presence of keys matters, not their values: {"v":1,"layers":[]} passes, {"v":1}
    // does not, and "tgs" is enough alone.
    [[nodiscard]] bool isSticker() const { return m_object && (m_tgs || (m_v && m_layers)); }

private:
    // Objects and arrays open at this point; both must count, or keys of objects inside arrays
    // would look top-level.
    int m_depth = 0;
    bool m_object = false;
    bool m_tgs = false;
    bool m_v = false;
    bool m_layers = false;
};

bool isStickerGzip(QByteArrayView bytes)
{
    // The size limit and the two leading bytes are checked first, so other data is turned away
    // without being unpacked.
    if (bytes.size() < 2 || bytes.size() > kMaxStickerGzipBytes || !startsWith(bytes, "\x1f\x8b"))
        return false;
    const std::optional<QByteArray> json = gunzip(bytes);
    if (!json)
        return false;
    // The parser refuses malformed UTF-8 in strings, and any byte above ASCII outside them.
    TopLevelKeys keys;
    const bool parsed = nlohmann::json::sax_parse(json->cbegin(), json->cend(), &keys);
    return parsed && keys.isSticker();
}

DetectedFileType byExtension(const QString &fileName)
{
    // Without a dot, lastIndexOf gives -1 and the copy starts at 0, so the whole name is compared
    // with the table.
    const QString ext = fileName.mid(fileName.lastIndexOf(u'.') + 1).toLower();
    static const std::array<std::pair<QLatin1String, DetectedFileType>, 8> table{{
        {QLatin1String("png"), DetectedFileType::png},
        {QLatin1String("jpg"), DetectedFileType::jpg},
        {QLatin1String("jpeg"), DetectedFileType::jpg},
        {QLatin1String("gif"), DetectedFileType::gif},
        {QLatin1String("bmp"), DetectedFileType::bmp},
        {QLatin1String("svg"), DetectedFileType::svg},
        {QLatin1String("tgs"), DetectedFileType::tgs},
        {QLatin1String("webp"), DetectedFileType::webp},
    }};
    for (const auto &[name, type] : table) {
        if (ext == name)
            return type;
    }
    return DetectedFileType::unknown;
}

} // namespace

// Unpacks in memory, one 64 KiB output block at a time. Gives none for empty, damaged or cut-short
// input and for output above maxBytes, never a partial result. It stops at the end of the first
// gzip member; bytes after that are not read.
std::optional<QByteArray> gunzip(QByteArrayView bytes, qsizetype maxBytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) // 15 + 16: a gzip wrapper only
        return std::nullopt;
    QByteArray out;
    constexpr qsizetype kStep = 64 * 1024;
    std::array<char, kStep> chunk{};
    qsizetype fed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // Refilled only once zlib has used up the last piece, since one piece may need several
        // rounds of output. For 150'000 bytes the pieces are 65'536, 65'536 and 18'928.
        if (stream.avail_in == 0 && fed < bytes.size()) {
            const qsizetype take = std::min<qsizetype>(bytes.size() - fed, kStep);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data() + fed));
            stream.avail_in = uInt(take);
            fed += take;
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break; // damaged, or cut short (no input left: Z_BUF_ERROR)
        const qsizetype produced = qsizetype(chunk.size()) - stream.avail_out;
        // Checked before appending, so out never grows past maxBytes; exactly maxBytes is still
        // accepted. The status set here only has to differ from Z_STREAM_END, so that the check
        // after the loop gives none.
        if (out.size() + produced > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk.data(), produced);
    }
    // The loop is left by break rather than return, so zlib's state is freed on failure too.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Content wins over the name: PNG bytes in "a.jpg" give png. The short prefix tests come before
// the SVG and gzip tests, which have to decode data.
DetectedFileType detectFileType(QByteArrayView bytes, const QString &fileName)
{
    if (bytes.size() >= 8 && startsWith(bytes, "\x89PNG\r\n\x1a\n"))
        return DetectedFileType::png;
    if (bytes.size() >= 3 && startsWith(bytes, "\xff\xd8\xff"))
        return DetectedFileType::jpg;
    if (bytes.size() >= 4 && startsWith(bytes, "GIF8"))
        return DetectedFileType::gif;
    if (bytes.size() >= 2 && startsWith(bytes, "BM"))
        return DetectedFileType::bmp;
    // The format name sits at offset 8, after "RIFF" and a 4-byte length; the size test must come
    // first because sliced(8, 4) needs 12 bytes.
    if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.sliced(8, 4) == QByteArrayView("WEBP"))
        return DetectedFileType::webp;
    if (isSvgText(bytes))
        return DetectedFileType::svg;
    if (isStickerGzip(bytes))
        return DetectedFileType::tgs;
    return byExtension(fileName);
}

QString extensionOf(DetectedFileType type)
{
    switch (type) {
    case DetectedFileType::png: return QStringLiteral("png");
    case DetectedFileType::jpg: return QStringLiteral("jpg");
    case DetectedFileType::gif: return QStringLiteral("gif");
    case DetectedFileType::bmp: return QStringLiteral("bmp");
    case DetectedFileType::svg: return QStringLiteral("svg");
    case DetectedFileType::tgs: return QStringLiteral("tgs");
    case DetectedFileType::webp: return QStringLiteral("webp");
    // Leaves the switch for the null string below, which fixFileExtension avoids by returning
    // early on unknown.
    case DetectedFileType::unknown: break;
    }
    return QString();
}

QString fixFileExtension(const QString &fileName, QByteArrayView bytes)
{
    const DetectedFileType type = detectFileType(bytes, fileName);
    if (type == DetectedFileType::unknown)
        return fileName;
    const QString ext = extensionOf(type);
    const QString lower = fileName.toLower();
    // Compared in lower case, so "A.PNG" with PNG bytes keeps its spelling; ".jpeg" is accepted
    // beside ".jpg" as extensionOf knows one spelling only.
    if (lower.endsWith(u'.' + ext) || (type == DetectedFileType::jpg && lower.endsWith(QLatin1String(".jpeg"))))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the last extension is replaced: "a.b.gif" with PNG bytes becomes "a.b.png". A dot at
    // index 0 starts a hidden name, not an extension, so ".photo" becomes ".photo.png".
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    return stem + u'.' + ext;
}

} // namespace pm
