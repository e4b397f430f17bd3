// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/realtime/AlertDecision.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

// Checks decideAlert with a table of inputs and kindAlertEnabled with four flag combinations. The
// in() helper builds a signed-in user with uid 7 and name ann.b, so a row states just the level,
// text, hint and own-message flag it is about. The signed-out and empty-name rows alter that base
// before the table is built. A mismatch prints the row's name, and the loop goes on with the rows
// after it.
struct AlertCase {
    const char *name;
    AlertInput input;
    bool alerts;
};

// Leaving out the hint keeps serverHint empty, so the level and text decide the result.
AlertInput in(qint64 level, const QString &text, std::optional<bool> hint = std::nullopt, bool isMe = false)
{
    AlertInput a;
    a.isMe = isMe;
    a.serverHint = hint;
    a.signedInUid = 7;
    a.username = QStringLiteral("ann.b");
    a.notifyLevel = level;
    a.text = text;
    return a;
}

// The rows fix the order of the rules: an own message stays silent even with a yes hint, and a
// hint outranks the level in both directions.
TEST(AlertDecision, DecidesByHintLevelAndMention)
{
    AlertInput signedOut = in(0, QStringLiteral("hi"));
    signedOut.signedInUid.reset();
    // The text holds a bare @ followed by a space, which a mention pattern built from an empty
    // name would match.
    AlertInput noName = in(1, QStringLiteral("hi @ "));
    noName.username = QString();
    const AlertCase cases[] = {
        {"own message never", in(0, QStringLiteral("hi"), true, true), false},
        {"hint yes in a muted room", in(2, QStringLiteral("hi"), true), true},
        {"hint no in an open room", in(0, QStringLiteral("hi"), false), false},
        {"signed out", signedOut, false},
        {"level 0", in(0, QStringLiteral("hi")), true},
        {"level 2", in(2, QStringLiteral("@ann.b")), false},
        {"level 1 without mention", in(1, QStringLiteral("hi")), false},
        {"mention after a space with a comma", in(1, QStringLiteral("hey @ann.b, look")), true},
        {"mention at the start, end of text", in(1, QStringLiteral("@ann.b")), true},
        {"mention with full-width stop", in(1, QStringLiteral("你好 @ann.b。")), true},
        {"mention after a newline", in(1, QStringLiteral("x\n@ann.b ok")), true},
        {"name followed by letters", in(1, QStringLiteral("hey @ann.bob")), false},
        {"no white space before @", in(1, QStringLiteral("mail@ann.b")), false},
        {"escaped dot: any char does not match", in(1, QStringLiteral("hey @annxb")), false},
        {"case-sensitive", in(1, QStringLiteral("hey @Ann.B")), false},
        {"uid mention", in(1, QStringLiteral("hey @7 look")), true},
        {"uid prefix of a longer number", in(1, QStringLiteral("hey @70")), false},
        {"unknown level acts like mentions only", in(5, QStringLiteral("hi")), false},
        {"empty name does not match a bare @", noName, false},
    };
    for (const AlertCase &c : cases)
        EXPECT_EQ(decideAlert(c.input), c.alerts) << c.name;
}

// The first flag picks which setting counts: false takes the second argument, true the third. The
// other one is set to the opposite value, so reading the wrong one fails.
TEST(AlertDecision, ChatKindSettings)
{
    EXPECT_TRUE(kindAlertEnabled(false, true, false));
    EXPECT_FALSE(kindAlertEnabled(false, false, true));
    EXPECT_TRUE(kindAlertEnabled(true, false, true));
    EXPECT_FALSE(kindAlertEnabled(true, true, false));
}

} // namespace
} // namespace pm
