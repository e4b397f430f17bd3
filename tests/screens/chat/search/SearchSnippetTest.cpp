// SPDX-License-Identifier: GPL-3.0-or-later
// What a search hit shows: the snippet around the match and the time label.
#include "screens/chat/search/SearchSnippet.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pm::test {
namespace {

// Checks two pure functions with tables of cases: one cuts a message text down around the first
// match of a query and says where the match sits, the other turns a time into a short label.
// Nothing is shared between the tests, and the current time is passed in, so the results don't
// depend on the clock.
TEST(SearchSnippet, CutsAroundTheFirstMatchAndMarksIt)
{
    const QString x100 = QString(100, u'x');
    const QString tail200 = QString(200, u'y');
    struct Case {
        const char *name;
        QString text;
        QString query;
        SearchSnippet expected;
    };
    const QString early = QString(10, u'a') + QStringLiteral("Needle") + QString(284, u'b');
    const QString late = x100 + QStringLiteral("needle") + tail200;
    // A match keeps up to 48 characters on each side. In the late text it starts at 100, so the
    // cut starts at 52, and the leading ellipsis moves the highlight from 48 to 49. In the early
    // text only 10 characters come before it, so the cut starts at 0 with no ellipsis in front.
    // Without a match the start is -1, and a long text keeps 96 characters: 50, one space for the
    // line break, then 45. In the last case CR and LF become one space each, which keeps the
    // highlight at 5.
    const Case cases[] = {
        {"empty text", QString(), QStringLiteral("a"), {QString(), -1, 0}},
        {"short, no match",
         QStringLiteral("hello\nthere"),
         QStringLiteral("zz"),
         {QStringLiteral("hello\nthere"), -1, 0}},
        {"empty query keeps a short text", QStringLiteral("hi"), QString(), {QStringLiteral("hi"), -1, 0}},
        {"long, no match: 96 and an ellipsis",
         QString(50, u'a') + u'\n' + QString(60, u'b'),
         QStringLiteral("zz"),
         {QString(50, u'a') + u' ' + QString(45, u'b') + QStringLiteral("…"), -1, 0}},
        {"match 10 in: no lead, a tail",
         early,
         QStringLiteral("needle"),
         {early.left(10 + 6 + 48) + QStringLiteral("…"), 10, 6}},
        {"match 100 in: a lead, highlight at 49",
         late,
         QStringLiteral("NEEDLE"),
         {QStringLiteral("…") + late.mid(52, 48 + 6 + 48) + QStringLiteral("…"), 49, 6}},
        {"whole text fits",
         QStringLiteral("say\r\nhi there"),
         QStringLiteral("hi"),
         {QStringLiteral("say  hi there"), 5, 2}},
    };
    for (const Case &c : cases) {
        const SearchSnippet got = buildSearchSnippet(c.text, c.query);
        EXPECT_EQ(got.text, c.expected.text) << c.name;
        EXPECT_EQ(got.highlightStart, c.expected.highlightStart) << c.name;
        EXPECT_EQ(got.highlightLength, c.expected.highlightLength) << c.name;
    }
}

TEST(SearchSnippet, TimeLabelsCountBackFromNow)
{
    // A local time, as is the one for 3 March below, so the date label comes out the same in any
    // time zone.
    const qint64 now = QDateTime(QDate(2026, 3, 20), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 minute = 60'000;
    struct Case {
        qint64 time;
        QString expected;
    };
    // A time five minutes ahead of now reads the same as one just past. One millisecond over seven
    // days still counts as 7 days, while 17 days back gives the month and day.
    const Case cases[] = {
        {now - 30'000, QStringLiteral("刚刚")},
        {now + 5 * minute, QStringLiteral("刚刚")},
        {now - 5 * minute, QStringLiteral("5分钟前")},
        {now - 3 * 60 * minute, QStringLiteral("3小时前")},
        {now - 2 * 24 * 60 * minute, QStringLiteral("2天前")},
        {now - 7 * 24 * 60 * minute - 1, QStringLiteral("7天前")},
        {QDateTime(QDate(2026, 3, 3), QTime(9, 0)).toMSecsSinceEpoch(), QStringLiteral("3/3")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(searchTimeLabel(c.time, now), c.expected) << (now - c.time);
}

} // namespace
} // namespace pm::test
