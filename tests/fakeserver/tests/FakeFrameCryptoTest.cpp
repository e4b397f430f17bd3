// SPDX-License-Identifier: GPL-3.0-or-later
// The fake server's own readers of the realtime frames: they judge the client, so they are
// checked on their edges here.
#include "FakeCrypto.h"

#include <gtest/gtest.h>

using namespace pm::fake;

TEST(FakeFrameCrypto, Utf8IsJudgedStrictly)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "{\"a\":1}", true},
        {"two, three and four bytes", "\xc3\xa9\xe4\xbd\xa0\xf0\x9f\x98\x80", true},
        {"last code point", "\xf4\x8f\xbf\xbf", true},
        {"lone continuation", "\x80", false},
        {"overlong two bytes", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"overlong four bytes", "\xf0\x80\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "\xe4\xbd", false},
        {"lead then ASCII", "\xc3(", false},
        {"FF", "\xff", false},
    };
    for (const Case &tc : cases)
        EXPECT_EQ(isStrictUtf8(tc.bytes), tc.valid) << tc.name;
}

TEST(FakeFrameCrypto, ObjectKeysAreTheTopLevelNamesAsWritten)
{
    EXPECT_EQ(objectKeys(R"({"iv":"a","content":{"iv":1},"iv":"b"})"),
              (QList<QByteArray>{"iv", "content", "iv"})); // repeats kept, nested names left out
    EXPECT_EQ(objectKeys("{}"), QList<QByteArray>{});
    for (const QByteArray &text : {QByteArray("[1]"), QByteArray("\"iv\""), QByteArray("{\"iv\":"), QByteArray()})
        EXPECT_FALSE(objectKeys(text)) << text.constData();
}
