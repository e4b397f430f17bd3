// SPDX-License-Identifier: GPL-3.0-or-later
// Names from the server or a message turned into one safe file name.
#include "services/transfer/FileNames.h"

#include <gtest/gtest.h>

// Feeds sanitizeFileName() names that are hostile, empty or too long, and checks that it returns
// one usable path component or nothing. The first test covers replaced characters and dot names,
// the second the byte limit, which is measured in UTF-8 and not in characters.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;

namespace {

TEST(FileNames, PathsControlsAndDotNamesNeverLeaveTheFolder)
{
    struct Case {
        QString in;
        std::optional<QString> out;
    };
    // Each unwanted character becomes one underscore, so "a/b:c?.txt" gives "a_b_c_.txt". Line
    // breaks are replaced, not trimmed away like the outer spaces. Names of dots alone give
    // nothing, also after trimming, while dots beside other text stay.
    const Case cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {QStringLiteral("..\\boot.ini"), QStringLiteral(".._boot.ini")},
        {QStringLiteral("/abs"), QStringLiteral("_abs")},
        {QStringLiteral("a\nb\tc\u0000d.txt"), QStringLiteral("a_b_c_d.txt")},
        {QStringLiteral("a/b:c?.txt"), QStringLiteral("a_b_c_.txt")},
        {QStringLiteral("<x>|\"y\"*"), QStringLiteral("_x___y__")},
        {QStringLiteral("..."), std::nullopt},
        {QStringLiteral("  spaced.txt  "), QStringLiteral("spaced.txt")},
        {QStringLiteral("文件.txt"), QStringLiteral("文件.txt")},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral(" .. "), std::nullopt},
        {QStringLiteral("\n\r"), QStringLiteral("__")},
        {QString(), std::nullopt},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(FileNames, LongNamesAreCutToTheByteLimitKeepingTheExtension)
{
    const QString ascii = QString(300, u'a') + QStringLiteral(".tar.gz");
    const std::optional<QString> a = sanitizeFileName(ascii);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toUtf8().size(), kMaxFileNameBytes);
    // Just the last extension is kept: 252 letters and ".gz" fill the 255 bytes, and ".tar" is
    // lost with the cut part.
    EXPECT_TRUE(a->endsWith(QStringLiteral("a.gz")));

    // Three bytes a character, and a four-byte one at the cut: no character is split.
    const QString wide = QString(100, QChar(0x6587)) + QStringLiteral("😀😀.jpeg");
    // ".jpeg" leaves 250 bytes, and 83 characters of three bytes take 249 of them. The result may
    // therefore end below the limit, which is why the size is checked with LE.
    const std::optional<QString> w = sanitizeFileName(wide);
    ASSERT_TRUE(w);
    EXPECT_LE(w->toUtf8().size(), kMaxFileNameBytes);
    EXPECT_TRUE(w->endsWith(QStringLiteral(".jpeg")));
    // Half of a surrogate pair would not survive the trip through UTF-8, so equality shows the cut
    // fell between characters.
    EXPECT_EQ(QString::fromUtf8(w->toUtf8()), *w);

    // No extension, or one too long to be one: a plain cut.
    const std::optional<QString> plain = sanitizeFileName(QString(400, u'b'));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, QString(255, u'b'));
    const std::optional<QString> longExt = sanitizeFileName(QStringLiteral("x.") + QString(400, u'c'));
    ASSERT_TRUE(longExt);
    EXPECT_EQ(longExt->toUtf8().size(), kMaxFileNameBytes);
    EXPECT_TRUE(longExt->startsWith(QStringLiteral("x.c")));
}

} // namespace
