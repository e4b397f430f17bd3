// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/Log.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/AppTheme.h"
#include "views/markdown/MarkdownBodyState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>

using namespace pm;

namespace {

// Checks how a message's markdown becomes items on screen: mention and spoiler chips, text views,
// code blocks and avatars. The fixture loads a message body into a small QML scene, and the tests
// then work on its state object and look up the resulting items by object name. Text set on the
// state reaches the items later, so the item checks follow a wait for frames or for a condition.
// The recent log messages joined here are printed when chips fail to appear, and the link routing
// test needs no scene at all.
std::string logText()
{
    std::string out;
    for (const LogEntry &e : appLogger().recent())
        out += e.message.toStdString() + "\n";
    return out;
}

// Walks the visual tree depth first, a parent before its children, and goes on below a match. The
// result follows the order of the child items, which is why the tests can tell chips apart by
// position. Matches are appended to out, which is not cleared here.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

class MarkdownBodyTest : public test::AppTest {
protected:
    // As a member it is destroyed before the AppTest base, so the scene goes while the base part
    // of the fixture still exists.
    test::QmlHarness harness{test::QmlHarness::Animations::Off};

    bool load(const QString &text, bool selectable = true)
    {
        // The text goes in as a property, not pasted into the QML source, so quotes, backticks and
        // line breaks in a message need no escaping.
        return harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 480; height: 640
    property string text
    property bool selectable
    MarkdownMessageBody { objectName: "body"; width: 460; text: root.text; selectable: root.selectable }
}
)",
                                {{QStringLiteral("text"), text}, {QStringLiteral("selectable"), selectable}});
    }
    QQuickItem *body() { return harness.find(QStringLiteral("body")); }
    // Usable only after load() has succeeded, since the body is used without a null check.
    MarkdownBodyState *state() { return body()->property("bodyState").value<MarkdownBodyState *>(); }
    // A fresh search on each call. The pointers in an earlier list may dangle once views have been
    // built again.
    QList<QQuickItem *> all(const QString &name)
    {
        QList<QQuickItem *> out;
        collect(harness.root(), name, out);
        return out;
    }
};

} // namespace

TEST(MarkdownLinks, OnlyWebAndMailLinksOpenWithoutAsking)
{
    // The scheme is matched without regard to case, as MAILTO shows. A script address is still a
    // link that asks first; only an empty or blank target is ignored.
    const struct {
        const char *target;
        LinkRoute route;
    } cases[] = {
        {"https://x.test/a", LinkRoute::open},
        {"http://x.test", LinkRoute::open},
        {"mailto:a@x.test", LinkRoute::open},
        {"MAILTO:a@x.test", LinkRoute::open},
        {"tel:+123", LinkRoute::askFirst},
        {"ftp://x.test/f", LinkRoute::askFirst},
        {"myapp://do?x=1", LinkRoute::askFirst},
        {"javascript:alert(1)", LinkRoute::askFirst},
        {"", LinkRoute::ignore},
        {"   ", LinkRoute::ignore},
    };
    for (const auto &c : cases)
        EXPECT_EQ(routeOfLink(QString::fromLatin1(c.target)), c.route) << c.target;
}

TEST_F(MarkdownBodyTest, ChipsSitInTheTextLine)
{
    // One mention stands in a paragraph and the other in a table cell, so both kinds of block have
    // to place chips.
    ASSERT_TRUE(load(QStringLiteral("hi @alice, see =!one!= and =!two!=\n\n| who |\n|---|\n| @bob |")))
        << harness.errors().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return all(QStringLiteral("mentionChip")).size() == 2; }))
        << logText() << all(QStringLiteral("markdownText")).size();
    ASSERT_TRUE(harness.waitFrames());
    const QList<QQuickItem *> chips = all(QStringLiteral("mentionChip"));
    QQuickItem *alice = chips.at(0);
    EXPECT_EQ(alice->property("username").toString(), QStringLiteral("alice"));
    // After "hi " on the first line, not at its start.
    EXPECT_GT(alice->parentItem()->x(), 5);
    // A y under 20 keeps the chip on the first line, and the x above shows that it follows some
    // text.
    EXPECT_LT(alice->parentItem()->y(), 20);
    EXPECT_EQ(chips.at(1)->property("username").toString(), QStringLiteral("bob"));

    // One tap reveals every spoiler of the body; another hides them all.
    QList<QQuickItem *> spoilers = all(QStringLiteral("spoilerChip"));
    ASSERT_EQ(spoilers.size(), 2);
    EXPECT_FALSE(spoilers.at(1)->property("revealed").toBool());
    harness.click(spoilers.at(0));
    ASSERT_TRUE(test::waitUntil([&] { return state()->spoilersRevealed(); }));
    // The chips are looked up anew on each poll, so it does not matter whether revealing keeps the
    // items or replaces them.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QQuickItem *> now = all(QStringLiteral("spoilerChip"));
        return now.size() == 2 && now.at(0)->property("revealed").toBool() && now.at(1)->property("revealed").toBool();
    }));
    // The second chip is used on purpose: the first one revealed them, so the switch belongs to
    // the body and not to one chip.
    harness.click(all(QStringLiteral("spoilerChip")).at(1));
    ASSERT_TRUE(test::waitUntil([&] { return !state()->spoilersRevealed(); }));

    // The same text view given a text without chips (a list row reused for another message)
    // keeps none of the old ones.
    const QList<QQuickItem *> edits = all(QStringLiteral("markdownTextEdit"));
    // Again a paragraph and a table, the same kinds of block in the same order, so the text views
    // can stay.
    state()->setText(QStringLiteral("no chips here\n\n| who |\n|---|\n| nobody |"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return all(QStringLiteral("mentionChip")).isEmpty() && all(QStringLiteral("spoilerChip")).isEmpty(); }));
    // Compares pointers: the very same items in the same order, not just as many of them.
    EXPECT_EQ(all(QStringLiteral("markdownTextEdit")), edits);
}

TEST_F(MarkdownBodyTest, BlocksAreBuiltOnlyWhenTheKeyChanges)
{
    ASSERT_TRUE(load(QStringLiteral("plain **text**"))) << harness.errors().toStdString();
    const int first = state()->builds();
    EXPECT_EQ(first, 1);
    // Neither a new width nor setting an equal text is a reason to build, so the count stays at 1.
    body()->setWidth(300);
    ASSERT_TRUE(harness.waitFrames());
    state()->setText(QStringLiteral("plain **text**"));
    EXPECT_EQ(state()->builds(), first);
    state()->setText(QStringLiteral("other"));
    EXPECT_EQ(state()->builds(), first + 1);
    // Being selectable is part of the key too: the same text is built again, the third build in
    // all.
    state()->setSelectable(false);
    EXPECT_EQ(state()->builds(), first + 2);

    // A theme switch builds the blocks again with the other colours.
    const QString lightHtml = state()->blocks().at(0).toMap().value(QStringLiteral("html")).toString();
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    // The opposite of the present theme is chosen, so the setting brings a real change whichever
    // theme the test starts in.
    ASSERT_TRUE(test::awaitVoid(
        SettingsStore::instance().set(QStringLiteral("theme"), AppTheme::instance().dark() ? "light" : "dark")));
    // The change arrives through the settings and the theme, so it is waited for. It adds exactly
    // one build, the fourth.
    ASSERT_TRUE(test::waitUntil([&] { return state()->builds() == first + 3; }));
    state()->setText(QStringLiteral("`code`"));
    EXPECT_NE(state()->blocks().at(0).toMap().value(QStringLiteral("html")).toString(), lightHtml);
}

// A list row reused for another message: the blocks it has built show the new text, and only a
// change in their number or kind builds block views again.
TEST_F(MarkdownBodyTest, ANewTextOfAsManyBlocksKeepsTheBlockViewsAndShowsTheNewText)
{
    ASSERT_TRUE(load(QStringLiteral("first *message*"))) << harness.errors().toStdString();
    ASSERT_TRUE(harness.waitFrames());
    const QList<QQuickItem *> before = all(QStringLiteral("markdownTextEdit"));
    ASSERT_EQ(before.size(), 1);
    // Turns null if the view is deleted, so a view built again is noticed without touching a
    // dangling pointer.
    QPointer<QQuickItem> edit = before[0];

    state()->setText(QStringLiteral("second **one**"));
    ASSERT_TRUE(harness.waitFrames());
    ASSERT_TRUE(edit);
    EXPECT_EQ(all(QStringLiteral("markdownTextEdit")), QList<QQuickItem *>{edit.data()});
    const QString shown = edit->property("text").toString();
    EXPECT_TRUE(shown.contains(QLatin1String("second"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("first")));

    // Two paragraphs around a code block, then one again: as many block views as blocks.
    state()->setText(QStringLiteral("above\n\n```\ncode\n```\n\nbelow"));
    ASSERT_TRUE(harness.waitFrames());
    // Three blocks but two text views: the code block in the middle is not shown by a
    // markdownTextEdit.
    EXPECT_EQ(all(QStringLiteral("markdownTextEdit")).size(), 2);
    state()->setText(QStringLiteral("just one"));
    ASSERT_TRUE(harness.waitFrames());
    const QList<QQuickItem *> after = all(QStringLiteral("markdownTextEdit"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0]->property("text").toString().contains(QLatin1String("just one")));
    // The body is as high as its one remaining view, so the removed blocks leave no empty space
    // behind.
    EXPECT_EQ(body()->implicitHeight(), after[0]->implicitHeight());
}

TEST_F(MarkdownBodyTest, MentionAvatarsComeFromTheProfileWithThatUserName)
{
    UserProfile alice;
    alice.uid = QStringLiteral("7");
    alice.username = QStringLiteral("alice");
    alice.avatar = QStringLiteral("https://server.test/avatar/7");
    // Cached before the body is loaded, so the profile is there when the chips first ask for an
    // avatar.
    ChatDataService::instance().cacheProfile(alice);
    // A group called "crew" is no user to mention.
    ChatDataService::instance().cacheProfile(
        ChatDataService::placeholderProfile(QStringLiteral("G1"), QStringLiteral("crew"), QStringLiteral("group"),
                                            QStringLiteral("https://server.test/g.png")));
    ASSERT_TRUE(load(QStringLiteral("@ALICE @crew @nobody"))) << harness.errors().toStdString();
    // The user name is found despite the capitals. Only the start is compared, which leaves room
    // for something after the address.
    EXPECT_TRUE(state()->avatarFor(QStringLiteral("ALICE")).startsWith(QLatin1String("https://server.test/avatar/7")));
    EXPECT_TRUE(state()->avatarFor(QStringLiteral("crew")).isEmpty());
    EXPECT_TRUE(state()->avatarFor(QStringLiteral("nobody")).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return all(QStringLiteral("mentionChip")).size() == 3; }));
    // Without a profile the "@" placeholder in the small circle; ALICE's picture is not on the
    // signed-in server (there is none here), so it never loads and hers falls back to it too.
    const QList<QQuickItem *> at = all(QStringLiteral("mentionAt"));
    // Each visible placeholder adds 1, so the sum reaches 3 only when all the chips have fallen
    // back.
    ASSERT_TRUE(test::waitUntil([&] {
        int placeholders = 0;
        for (QQuickItem *item : at)
            placeholders += item->isVisible();
        return placeholders == 3;
    }));
}

TEST_F(MarkdownBodyTest, CodeBlocksCopyWithAShortNotice)
{
    ASSERT_TRUE(load(QStringLiteral("```\nconst a = 1;\n```"))) << harness.errors().toStdString();
    QQuickItem *copy = nullptr;
    // The predicate also stores what it finds, so copy is set once the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (copy = harness.find(QStringLiteral("markdownCopyCode"))) != nullptr; }));
    harness.click(copy);
    ASSERT_TRUE(test::waitUntil([] { return SnackbarService::instance().isVisible(); }));
    EXPECT_EQ(SnackbarService::instance().messageText(), QStringLiteral("Code copied to clipboard"));
    // The copied text is the code alone, without the fences or the line break before the closing
    // one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("const a = 1;"));
    // 799 + 1 = 800 ms on the fake clock: the notice is still up one millisecond before its end
    // and gone exactly at it.
    advance(799);
    EXPECT_TRUE(SnackbarService::instance().isVisible());
    advance(1);
    EXPECT_FALSE(SnackbarService::instance().isVisible());
    // An unlabelled fence is highlighted with the default grammar once the worker answers.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !state()->blocks().at(0).toMap().value(QStringLiteral("highlighted")).toString().isEmpty(); },
        60'000));
}
