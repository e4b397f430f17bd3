// SPDX-License-Identifier: GPL-3.0-or-later
// The command palette: its scoring and order, and the real shell opening it with Ctrl+K.
#include "shell/navigation/CommandPalette.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/api/applock/AppLockService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

using namespace pm;

namespace {

// Checks the command palette at three levels: scoring and filtering as plain functions, the entry
// list built from a context, and the real shell driven by key presses. The view fixture builds a
// signed-in router and shows its pages inside an AppLockGate, so a shortcut passes the same layers
// as in the window. Items are found by object name, and the tests wait for them to appear or go,
// as pages and palette change over several frames. The palette's state object is read where the
// screen alone cannot tell.
CommandPaletteEntry entry(const char *title, std::optional<QString> subtitle = std::nullopt)
{
    return CommandPaletteEntry{{}, QString::fromUtf8(title), std::move(subtitle), QStringLiteral("/x"), false};
}

TEST(CommandPaletteScoring, TheScoreTable)
{
    // Case is ignored, and the best kind of match decides: the whole title gives 120, its start
    // 100, a later part of it 80, the subtitle 40, and letters found in order but apart 20. So
    // "cht" still finds "Chat" through c, h and t, while "tc" has them in the wrong order and
    // scores 0.
    const struct {
        const char *title;
        const char *subtitle;
        const char *query;
        int score;
    } cases[] = {
        {"Chat", nullptr, "chat", 120},    {"Chatters", nullptr, "chat", 100},
        {"Old chat", nullptr, "chat", 80}, {"Bob", "let's chat later", "chat", 40},
        {"Chat", nullptr, "cht", 20},      {"Chat", nullptr, "tc", 0},
        {"Bob", "hello", "chat", 0},       {"设置", nullptr, "设", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // A null subtitle in the table becomes an entry without one, not an entry with an empty
        // text.
        const auto e = entry(c.title, c.subtitle ? std::optional(QString::fromUtf8(c.subtitle)) : std::nullopt);
        EXPECT_EQ(command_palette::score(e, QString::fromUtf8(c.query)), c.score);
    }
}

TEST(CommandPaletteScoring, BestFirstThenByTitleAndNothingForABlankQuery)
{
    // Given in neither the expected nor the alphabetical order, so the result has to come from
    // sorting.
    const QList<CommandPaletteEntry> entries{entry("Account"), entry("Search"), entry("About"), entry("Chat")};
    QStringList titles;
    // The query has spaces around it and a capital letter. It must be trimmed and its case
    // ignored, since no title contains it as written.
    for (const CommandPaletteEntry &e : command_palette::filter(entries, QStringLiteral("  A ")))
        titles.append(e.title);
    // About and Account both start with "a" (100); Search and Chat contain it (80).
    EXPECT_EQ(titles, (QStringList{"About", "Account", "Chat", "Search"}));
    // A query of spaces alone gives no entries, rather than all of them.
    EXPECT_TRUE(command_palette::filter(entries, QStringLiteral("   ")).isEmpty());
}

TEST(CommandPaletteScoring, PagesFollowTheSwitchesAndRoomsComeLast)
{
    // The forum, announcement and admin switches are off in a default context, so their pages are
    // missing from the first list.
    command_palette::Context c;
    ChatRoomSummary room;
    room.key = QStringLiteral("G5");
    room.name = QStringLiteral("Team");
    room.type = ChatType::group;
    room.lastText = QStringLiteral("hi");
    c.rooms = {room};
    QStringList routes;
    for (const CommandPaletteEntry &e : command_palette::buildEntries(c))
        routes.append(e.route);
    // Seven pages, then the room, whose route is built from its key: "G5" becomes "/chat/G5".
    EXPECT_EQ(routes,
              (QStringList{"/chat", "/account", "/search", "/group/search", "/friends/requests", "/settings", "/about",
                           "/chat/G5"}));
    // The three switches add one page each: 8 + 3 = 11. Announcement and forum come in before
    // account and admin after it, which moves account from index 1 to 3 and search from 2 to 5.
    c.forum = c.announcement = c.admin = true;
    const auto all = command_palette::buildEntries(c);
    EXPECT_EQ(all.size(), 11);
    EXPECT_EQ(all.at(1).route, QStringLiteral("/announcement"));
    EXPECT_EQ(all.at(2).route, QStringLiteral("/forum"));
    EXPECT_EQ(all.at(4).route, QStringLiteral("/admin"));
    EXPECT_TRUE(all.at(5).push);  // "/search" opens on top
    EXPECT_FALSE(all.at(3).push); // "/account" is a tab
    // The room is still last, and its latest message serves as its subtitle.
    EXPECT_EQ(all.last().subtitle, QStringLiteral("hi"));
}

class CommandPaletteViewTest : public test::AppTest {
protected:
    // The router reads this through a lambda, so it is declared first and outlives both the router
    // and the harness.
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    test::QmlHarness h;

    void SetUp() override
    {
        AppTest::SetUp();
        // Set before the router is built, so that it starts on the shell and not on the sign-in
        // page.
        env.session.hasProfile = true;
        env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        // As the window holds it: the routed pages behind the app lock.
        ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AppLockGate {
    id: gate
    required property AppRouter appRouter
    RouterView { anchors.fill: parent; router: gate.appRouter }
})",
                               {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
        h.view().resize(900, 700);
        // Keys are sent only after the shell is visible and has come to rest.
        ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));
        ASSERT_TRUE(h.waitSettled());
    }
    void TearDown() override
    {
        // The items hold a plain pointer to appRouter, so they are removed while it and the
        // services still exist.
        h.view().setSource(QUrl());
        AppTest::TearDown();
    }
    CommandPaletteState *paletteState() const
    {
        // Uses find and not findVisible: the shell can be hidden under another page, and its
        // palette state must be readable then too. Gives null when there is no shell.
        QQuickItem *shell = h.find(QStringLiteral("mainShell"));
        return shell ? shell->findChild<CommandPaletteState *>(QStringLiteral("commandPaletteState")) : nullptr;
    }
    /// Ctrl+K and (unless a text field would take its letter) Cmd+K leave the palette shut.
    void expectNoPalette(const char *where, bool withMeta = true)
    {
        h.keyClick(Qt::Key_K, Qt::ControlModifier);
        if (withMeta)
            h.keyClick(Qt::Key_K, Qt::MetaModifier);
        // Something that must not appear cannot be waited for, so a few frames pass to let a
        // palette opened by mistake show itself.
        ASSERT_TRUE(h.waitFrames());
        EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteQuery")), nullptr) << where;
        // A fatal failure here leaves just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(paletteState(), nullptr);
        // A palette opened inside a hidden shell would not be visible, so the state is asked too.
        EXPECT_FALSE(paletteState()->property("isOpen").toBool()) << where;
    }
    // Combines the index held by the state with the row drawn for it: index 2 is read from
    // "commandPaletteRow_2". An empty result means that this row or its title is not shown.
    QString selectedTitle()
    {
        CommandPaletteState *state = paletteState();
        if (!state)
            return QStringLiteral("(no palette state)");
        const int row = state->property("selectedIndex").toInt();
        QQuickItem *r = h.findVisible(QStringLiteral("commandPaletteRow_") + QString::number(row));
        QQuickItem *t = r ? r->findChild<QQuickItem *>(QStringLiteral("commandPaletteItemTitle")) : nullptr;
        return t ? t->property("text").toString() : QString();
    }
};

TEST_F(CommandPaletteViewTest, CtrlKOpensTypingFiltersArrowsClampAndEnterGoes)
{
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    QQuickItem *field = nullptr;
    // The assignment inside the condition is intended: once the wait succeeds, field points to the
    // query field.
    ASSERT_TRUE(test::waitUntil([&] { return (field = h.findVisible(QStringLiteral("commandPaletteQuery"))); }));
    EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteRow_0")), nullptr); // nothing before typing
    EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteNoResults")), nullptr);

    h.typeText(field, QStringLiteral("s"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteRow_2")) != nullptr; }));
    // Search and Settings both start with "s" and score 100, so the title decides and Search comes
    // first.
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    h.keyClick(Qt::Key_Up); // stays on the first row
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    for (int i = 0; i < 10; ++i)
        h.keyClick(Qt::Key_Down); // stops on the last row
    const QString last = selectedTitle();
    // Shows that the Down keys really moved the selection, which the next step needs in order to
    // prove the reset.
    EXPECT_NE(last, QStringLiteral("Search"));
    h.typeText(field, QStringLiteral("e")); // "se": typing goes back to the first row
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    h.typeText(field, QStringLiteral("ttings"));
    EXPECT_EQ(selectedTitle(), QStringLiteral("Settings"));
    h.keyClick(Qt::Key_Return);
    // Enter does two things, going to the page and closing the palette, and each is waited for
    // separately.
    EXPECT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/settings"); }));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) == nullptr; }));
    EXPECT_TRUE(appRouter->canPop()); // pushed on top

    appRouter->pop();
    ASSERT_TRUE(h.waitSettled());
    // The second round opens it with Cmd+K, which must work like Ctrl+K.
    h.keyClick(Qt::Key_K, Qt::MetaModifier);
    ASSERT_TRUE(test::waitUntil([&] { return (field = h.findVisible(QStringLiteral("commandPaletteQuery"))); }));
    h.typeText(field, QStringLiteral("zzzz"));
    EXPECT_NE(h.findVisible(QStringLiteral("commandPaletteNoResults")), nullptr);
    h.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) == nullptr; }));
    // Escape closes the palette without going anywhere: this is the page that pop returned to.
    EXPECT_EQ(appRouter->location(), QStringLiteral("/chat"));
}

TEST_F(CommandPaletteViewTest, SwitchedOffCtrlKDoesNothing)
{
    ASSERT_TRUE(
        test::awaitVoid(SettingsStore::instance().set(settings::commandPaletteEnabled.key.toString(), false), 5000));
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    h.keyClick(Qt::Key_K, Qt::MetaModifier);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteQuery")), nullptr);
    // Switching it on again in the same shell shows that the setting kept the keys quiet, and that
    // it takes effect without rebuilding the page.
    ASSERT_TRUE(
        test::awaitVoid(SettingsStore::instance().set(settings::commandPaletteEnabled.key.toString(), true), 5000));
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) != nullptr; }));
}

// The shell stays built, hidden, under the pages outside it: the shortcut must not reach it there.
TEST_F(CommandPaletteViewTest, CtrlKDoesNothingOutsideTheShellNorOnTheLockScreen)
{
    appRouter->push(QStringLiteral("/settings"));
    // Gone from view but not destroyed: expectNoPalette still finds the shell's palette state and
    // fails if it is missing.
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(expectNoPalette("a page on top of the shell"));
    appRouter->pop();
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));

    appRouter->go(QStringLiteral("/login"));
    ASSERT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/login"); }));
    // The location can change before the pages do, so the shell's disappearance is waited for as
    // well.
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(expectNoPalette("the sign-in page"));
    appRouter->go(QStringLiteral("/chat"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));

    // Locked over the shell: what is typed goes to the master password field, not to a palette.
    AppLockService &lock = AppLockService::instance();
    lock.load();
    // Set before locking, so that the test can unlock with the same password later.
    ASSERT_TRUE(test::awaitVoid(lock.setPassword(QStringLiteral("open sesame")), 20000));
    lock.lockNow();
    QQuickItem *field = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (field = h.findVisible(QStringLiteral("masterPasswordField"))); }));
    h.typeText(field, QStringLiteral("ab"));
    // Cmd+K is left out here, as its letter would end up in the password field and spoil the text
    // compared below.
    ASSERT_NO_FATAL_FAILURE(expectNoPalette("the lock screen", false));
    // Typed without clicking the field again. That "ab" becomes "abc" shows that Ctrl+K neither
    // took the focus away nor left a letter behind.
    h.keyClick(Qt::Key_C);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abc"));
    EXPECT_TRUE(field->hasActiveFocus());

    // Unlocked, the shell's shortcut works again.
    ASSERT_TRUE(test::awaitTask(lock.unlockWithPassword(QStringLiteral("open sesame")), 20000).value_or(false));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) != nullptr; }));
    EXPECT_NE(h.findVisible(QStringLiteral("escKeyHint")), nullptr);
}

} // namespace
