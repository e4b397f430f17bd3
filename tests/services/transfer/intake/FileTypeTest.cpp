// SPDX-License-Identifier: GPL-3.0-or-later
// Type detection by signature, SVG text, gzipped Lottie and extension; extension repair; gzip
// unpacking with its output cap.
#include "services/transfer/FileType.h"
#include "IntakeFixtures.h"

#include <gtest/gtest.h>

using namespace pm;
using pm::test::gzipBomb;
using pm::test::gzipped;

namespace {

// Checks detectFileType, gunzip and fixFileExtension against inputs built in memory, so no sample
// files are needed. Detection and extension repair run as tables, and each row carries a label or
// file name that is printed when it fails. The size tests sit exactly on a limit and then one byte
// beyond it, which pins down whether the limit itself is allowed. The only data the tests share is
// the constant PNG signature, so they can run in any order.
const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);

// Turns the enum into text so that a failed row prints "png" rather than a number. The
// enumerator's value is the array index, so the names must stay in the enum's order, and a new
// type needs its name at the same position.
const char *nameOf(DetectedFileType type)
{
    static const char *names[] = {"png", "jpg", "gif", "bmp", "svg", "tgs", "webp", "unknown"};
    return names[int(type)];
}

QByteArray utf8(const QString &text) { return text.toUtf8(); }

} // namespace

TEST(FileTypeTest, SignaturesTextAndStickersAreToldApartInOrder)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        QString name;
        DetectedFileType expected;
    };
    // 5 + 4090 bytes put the three-byte character at offset 4095, so the first 4096 bytes hold
    // only one byte of it. The rows expect such text not to pass as SVG by content, although it
    // opens with "<svg>"; only the file name can still decide.
    const QByteArray cut = QByteArray("<svg>") + QByteArray(4090, 'a') + QByteArray("\xe4\xb8\xad"); // 中 at 4095..4097
    // Content is judged first and the name is only the fallback: seven signature bytes alone are
    // unknown, but with "a.png" they are a PNG. Leading blanks do not count towards the SVG search
    // window, so 600 spaces pass where 600 letters fail. A tag may start at character 511 but not
    // at 512. In gzipped JSON the "tgs" key must belong to the outermost object.
    const QList<Row> rows{
        {"PNG signature", kPng, {}, DetectedFileType::png},
        {"7 bytes of it", kPng.left(7), {}, DetectedFileType::unknown},
        {"7 bytes, named .png", kPng.left(7), "a.png", DetectedFileType::png},
        {"JPEG", QByteArray("\xff\xd8\xff", 3), {}, DetectedFileType::jpg},
        {"GIF", "GIF89a", {}, DetectedFileType::gif},
        {"BMP", "BM", {}, DetectedFileType::bmp},
        {"WebP", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), {}, DetectedFileType::webp},
        {"WAV is no WebP", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), {}, DetectedFileType::unknown},
        {"WAV named .webp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), "a.webp", DetectedFileType::webp},
        {"600 spaces, then <svg", QByteArray(600, ' ') + "<svg/>", {}, DetectedFileType::svg},
        {"600 letters, then <svg", QByteArray(600, 'x') + "<svg/>", {}, DetectedFileType::unknown},
        {"<svg at character 511", QByteArray(511, 'x') + "<svg", {}, DetectedFileType::svg},
        {"<svg at character 512", QByteArray(512, 'x') + "<svg", {}, DetectedFileType::unknown},
        {"BOM and capitals", utf8(QStringLiteral("\uFEFF\n<?xml?><SVG>")), {}, DetectedFileType::svg},
        {"multi-byte letters count as one", utf8(QString(511, QChar(0x4E2D))) + "<svg", {}, DetectedFileType::svg},
        {"character cut at 4096", cut, {}, DetectedFileType::unknown},
        {"character cut at 4096, named .svg", cut, "d.SVG", DetectedFileType::svg},
        {"malformed UTF-8", QByteArray("<svg \xff>"), {}, DetectedFileType::unknown},
        {"gzip with tgs", gzipped(R"({"tgs":1,"x":[1,2]})"), {}, DetectedFileType::tgs},
        {"gzip of Lottie", gzipped(R"({"v":"5.5.2","fr":60,"layers":[]})"), {}, DetectedFileType::tgs},
        {"gzip of other JSON", gzipped(R"({"v":"5"})"), {}, DetectedFileType::unknown},
        {"gzip of other JSON, named", gzipped(R"({"v":"5"})"), "s.tgs", DetectedFileType::tgs},
        {"tgs only nested", gzipped(R"({"a":{"tgs":1}})"), {}, DetectedFileType::unknown},
        {"an array", gzipped(R"([{"tgs":1}])"), {}, DetectedFileType::unknown},
        {"broken JSON", gzipped(R"({"tgs":1)"), {}, DetectedFileType::unknown},
        {"bad UTF-8 in JSON", gzipped("{\"tgs\":\"\xc3\"}"), {}, DetectedFileType::unknown},
        {"gzip cut short", gzipped(R"({"tgs":1})").chopped(4), {}, DetectedFileType::unknown},
        {"empty, Photo.JPEG", {}, "Photo.JPEG", DetectedFileType::jpg},
        {"empty, no name", {}, {}, DetectedFileType::unknown},
        {"a name without a dot", {}, "png", DetectedFileType::png},
        {"text named .txt", "hello", "notes.txt", DetectedFileType::unknown},
    };
    for (const Row &row : rows)
        EXPECT_STREQ(nameOf(detectFileType(row.bytes, row.name)), nameOf(row.expected)) << row.what;
}

TEST(FileTypeTest, OnlyAStickerGzipOfAtMostTenMebibytesIsUnpacked)
{
    // Bytes after the end of the member are not read, so padding moves only the size.
    const QByteArray sticker = gzipped(R"({"tgs":1})");
    // The padding brings the file to exactly the limit, which is still accepted. One more byte
    // makes it unknown although the sticker inside is unchanged.
    QByteArray atBound = sticker + QByteArray(kMaxStickerGzipBytes - sticker.size(), '\0');
    EXPECT_EQ(detectFileType(atBound), DetectedFileType::tgs);
    atBound.append('\0');
    EXPECT_EQ(detectFileType(atBound), DetectedFileType::unknown);
}

TEST(FileTypeTest, UnpackingStopsAtItsCap)
{
    // Four mebibytes of one letter pack into very little, so the cap is measured on the output. A
    // cap equal to the output passes; one byte less gives nullopt, not a shortened result.
    const QByteArray exact(4 * 1024 * 1024, 'a');
    EXPECT_EQ(gunzip(gzipped(exact), exact.size()), exact);
    EXPECT_EQ(gunzip(gzipped(exact), exact.size() - 1), std::nullopt);
    EXPECT_EQ(gunzip(QByteArray("not gzip")), std::nullopt);
    EXPECT_EQ(gunzip(QByteArray()), std::nullopt);

    // Ten mebibytes claiming ten gibibytes: refused once 64 MiB are out, not after.
    const QByteArray bomb = gzipBomb(kMaxStickerGzipBytes);
    // Both bounds matter: the bomb must not exceed the sticker limit, or detection could refuse it
    // for its size without unpacking anything, and it must come close to that limit to be a worst
    // case.
    ASSERT_LE(bomb.size(), kMaxStickerGzipBytes);
    ASSERT_GT(bomb.size(), kMaxStickerGzipBytes - 8192);
    EXPECT_EQ(gunzip(bomb), std::nullopt);
    EXPECT_EQ(detectFileType(bomb), DetectedFileType::unknown);
}

TEST(FileTypeTest, ExtensionsAreRepairedToFitTheContent)
{
    struct Row {
        QString name;
        QByteArray bytes;
        QString expected;
    };
    const QByteArray jpeg("\xff\xd8\xff\xe0", 4);
    // Only the last extension is replaced, and a leading dot does not start one, so ".hidden"
    // gains ".gif". A fitting extension keeps its spelling, ".JPEG" included, and unrecognised
    // content leaves the name alone.
    const QList<Row> rows{
        {"image.png", jpeg, "image.jpg"},
        {"archive.tar.gz", kPng, "archive.tar.png"},
        {"clipboard_file", kPng, "clipboard_file.png"},
        {".hidden", "GIF89a", ".hidden.gif"},
        {"x.JPEG", jpeg, "x.JPEG"},
        {"y.Jpg", jpeg, "y.Jpg"},
        {"shot.PNG", kPng, "shot.PNG"},
        {"notes.txt", "plain text", "notes.txt"},
        {"drawing", "<svg/>", "drawing.svg"},
        {"photo.jpeg", kPng, "photo.png"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(fixFileExtension(row.name, row.bytes), row.expected) << row.name.toStdString();
}
