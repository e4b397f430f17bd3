// SPDX-License-Identifier: GPL-3.0-or-later
// The pure pieces of playback: the blurhash test and decoder, the waveform of a file's bytes,
// playback times, the status code of an image error and the restart rule.
#include "services/media/MediaFormat.h"
#include "services/media/Blurhash.h"
#include "services/media/MediaPlayer.h"
#include "services/media/MediaSource.h"

#include <gtest/gtest.h>

using namespace pm::media;

namespace {

QString base83(qint64 value, int length)
{
    static const char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";
    QString out(length, QLatin1Char('0'));
    for (int i = length - 1; i >= 0; --i, value /= 83)
        out[i] = QLatin1Char(alphabet[value % 83]);
    return out;
}

TEST(BlurhashTest, WhatCountsAsABlurhash)
{
    const struct {
        std::optional<QString> text;
        bool expected;
    } rows[] = {
        {QStringLiteral("LEHV6n"), true},
        {QStringLiteral("LEHV6"), false},
        {QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj"), true},
        {QStringLiteral("LEHV6!WB"), false},
        {QStringLiteral("LEH V6nWB"), false},
        {QStringLiteral("#$%*+,-.:;=?@[]^_{|}~"), true},
        {QStringLiteral("LEHV6nWB\u00e9"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(isBlurhash(row.text), row.expected) << (row.text ? row.text->toStdString() : "none");
}

TEST(BlurhashTest, DecodesThePublishedAlgorithm)
{
    // One component: the whole picture is the average colour, exactly.
    const QImage flat = decodeBlurhash(QStringLiteral("00") + base83(0x607D8B, 4), 32, 32);
    ASSERT_EQ(flat.size(), QSize(32, 32));
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 5)
            ASSERT_EQ(flat.pixel(x, y), qRgb(0x60, 0x7D, 0x8B));

    // Two components across, red only at its largest step: brighter at the left, darker at the right,
    // through the sRGB curve both ways (grey 128 at the middle).
    const qint64 ac = 18 * 19 * 19 + 9 * 19 + 9;
    const QImage ramp = decodeBlurhash(QStringLiteral("10") + base83(0x808080, 4) + base83(ac, 2), 32, 32);
    ASSERT_FALSE(ramp.isNull());
    EXPECT_EQ(qRed(ramp.pixel(0, 0)), 130);
    EXPECT_EQ(qGreen(ramp.pixel(0, 0)), 128);
    EXPECT_EQ(qBlue(ramp.pixel(0, 0)), 128);
    EXPECT_EQ(qRed(ramp.pixel(31, 0)), 126);
    EXPECT_EQ(ramp.pixel(0, 0), ramp.pixel(0, 31)); // nothing varies down the picture

    // The reference example: 4 x 3 components, 28 characters.
    const QImage example = decodeBlurhash(QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnj"), 32, 32);
    EXPECT_EQ(example.size(), QSize(32, 32));
}

TEST(BlurhashTest, TextsThatPassTheTestButDoNotDecodeGiveNoImage)
{
    for (const QString &text : {QStringLiteral("LEHV6n"), QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdn"),
                                QStringLiteral("LEHV6nWB2yk8pyo0adR*.7kCMdnjX"), QStringLiteral("~~~~~~")})
        EXPECT_TRUE(decodeBlurhash(text, 32, 32).isNull()) << text.toStdString();
    EXPECT_TRUE(decodeBlurhash(QStringLiteral("00") + base83(0x607D8B, 4), 0, 32).isNull());
}

TEST(WaveformTest, BarsFromTheBytes)
{
    const QList<double> small = computeWaveformBars(QByteArray(1000, char(200)));
    EXPECT_EQ(small, QList<double>(64, 0.12));
    EXPECT_EQ(computeWaveformBars(QByteArray()), QList<double>(64, 0.12));
    EXPECT_EQ(computeWaveformBars(QByteArray(100'000, char(128))), QList<double>(64, 0.12)); // 8-bit silence

    // All zeros: as far from the middle as a byte goes.
    QByteArray loud(64 * 1024, char(0));
    const QList<double> bars = computeWaveformBars(loud);
    ASSERT_EQ(bars.size(), 64);
    EXPECT_DOUBLE_EQ(bars.front(), 1.0);
    // Every window is shifted by the 1024 header bytes: the last one runs past the end and is empty.
    EXPECT_DOUBLE_EQ(bars.back(), 0.12);

    // A mean distance of 32 from the middle: sqrt(32 / 128) = 0.5.
    const QList<double> half = computeWaveformBars(QByteArray(64 * 1024 + 1024, char(128 + 32)));
    EXPECT_DOUBLE_EQ(half[10], 0.5);
}

TEST(PlaybackTimeTest, MinutesAndSecondsAndHoursFromAnHourOn)
{
    const struct {
        qint64 ms;
        const char *text;
    } rows[] = {
        {0, "00:00"},
        {999, "00:00"},
        {65'000, "01:05"},
        {-5'000, "00:00"},
        {3'599'999, "59:59"},
        {3'600'000, "1:00:00"},
        {3'909'000, "1:05:09"},
        {3'725'000, "1:02:05"},
        {99'999'000, "27:46:39"},
        {500'000'000, "27:46:39"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(formatPlaybackTime(row.ms), QString::fromLatin1(row.text)) << row.ms;
}

TEST(MediaErrorTest, StatusCodeFromTheErrorText)
{
    const struct {
        const char *text;
        std::optional<int> code;
    } rows[] = {
        {"HttpException: Invalid statusCode: 404, uri = https://x/y", 404},
        {"Invalid statusCode: 503", 503},
        {"invalid statuscode: 401", std::nullopt},
        {"Invalid statusCode: abc", std::nullopt},
        {"Invalid statusCode: 99999999999999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(statusCodeOf(QString::fromLatin1(row.text)), row.code) << row.text;
}

// The player shows and copies libmpv's last message, which names the proxy URL with its token.
TEST(MediaErrorTest, TheProxyTokenNeverReachesTheErrorText)
{
    const struct {
        const char *text;
        const char *shown;
    } rows[] = {
        {"Failed to open http://127.0.0.1:4/media?url=http%3A%2F%2Fh%2Ff&token=e71b40.",
         "Failed to open http://127.0.0.1:4/media?url=http%3A%2F%2Fh%2Ff&token=***"},
        {"http://h/media?token=abc&url=x then http://h/m?token=def",
         "http://h/media?token=***&url=x then http://h/m?token=***"},
        {"Invalid statusCode: 404", "Invalid statusCode: 404"},
        {"no token=here", "no token=here"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(withoutAccessTokens(QString::fromLatin1(row.text)), QString::fromLatin1(row.shown)) << row.text;
}

TEST(RestartRuleTest, WithinAQuarterSecondOfTheEndStartsAgain)
{
    EXPECT_TRUE(restartsFromStart(9'750, 10'000));
    EXPECT_FALSE(restartsFromStart(9'749, 10'000));
    EXPECT_TRUE(restartsFromStart(0, 0)); // no length known: every press starts from the beginning
}

TEST(ServerFileNameTest, OnlyNamesThatStayInsideTheFilePath)
{
    for (const char *ok : {"abc123", "voice.m4a", "a_b-c.1"})
        EXPECT_TRUE(isServerFileName(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", "..", "../etc", "a/b", ".hidden", "a..b", "a?b", "a#b", "a b", "%2e%2e"})
        EXPECT_FALSE(isServerFileName(QString::fromLatin1(bad))) << bad;
}

} // namespace
