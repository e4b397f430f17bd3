// SPDX-License-Identifier: GPL-3.0-or-later
// The command palette: its scoring and order, and the real shell opening it with Ctrl+K.
#include "shell/navigation/CommandPalette.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/router/AppRouter.h"

using namespace pm;

namespace {

CommandPaletteEntry entry(const char *title, std::optional<QString> subtitle = std::nullopt)
{
    return CommandPaletteEntry{{}, QString::fromUtf8(title), std::move(subtitle), QStringLiteral("/x"), false};
}

TEST(CommandPaletteScoring, TheScoreTable)
{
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
        const auto e = entry(c.title, c.subtitle ? std::optional(QString::fromUtf8(c.subtitle)) : std::nullopt);
        EXPECT_EQ(command_palette::score(e, QString::fromUtf8(c.query)), c.score);
    }
}

TEST(CommandPaletteScoring, BestFirstThenByTitleAndNothingForABlankQuery)
{
    const QList<CommandPaletteEntry> entries{entry("Account"), entry("Search"), entry("About"), entry("Chat")};
    QStringList titles;
    for (const CommandPaletteEntry &e : command_palette::filter(entries, QStringLiteral("  A ")))
        titles.append(e.title);
    // About and Account both start with "a" (100); Search and Chat contain it (80).
    EXPECT_EQ(titles, (QStringList{"About", "Account", "Chat", "Search"}));
    EXPECT_TRUE(command_palette::filter(entries, QStringLiteral("   ")).isEmpty());
}

TEST(CommandPaletteScoring, PagesFollowTheSwitchesAndRoomsComeLast)
{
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
    EXPECT_EQ(routes,
              (QStringList{"/chat", "/account", "/search", "/group/search", "/friends/requests", "/settings", "/about",
                           "/chat/G5"}));
    c.forum = c.announcement = c.admin = true;
    const auto all = command_palette::buildEntries(c);
    EXPECT_EQ(all.size(), 11);
    EXPECT_EQ(all.at(1).route, QStringLiteral("/announcement"));
    EXPECT_EQ(all.at(2).route, QStringLiteral("/forum"));
    EXPECT_EQ(all.at(4).route, QStringLiteral("/admin"));
    EXPECT_TRUE(all.at(5).push);  // "/search" opens on top
    EXPECT_FALSE(all.at(3).push); // "/account" is a tab
    EXPECT_EQ(all.last().subtitle, QStringLiteral("hi"));
}

class CommandPaletteViewTest : public test::AppTest {
protected:
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    test::QmlHarness h;

    void SetUp() override
    {
        AppTest::SetUp();
        env.session.hasProfile = true;
        env.session.hasUid = true;
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        ASSERT_TRUE(h.loadText("import Pellmar\nRouterView { }",
                               {{QStringLiteral("router"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
        h.view().resize(900, 700);
        ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));
        ASSERT_TRUE(h.waitSettled());
    }
    void TearDown() override
    {
        h.view().setSource(QUrl());
        AppTest::TearDown();
    }
    QString selectedTitle()
    {
        auto *state = h.root()->findChild<CommandPaletteState *>(QStringLiteral("commandPaletteState"));
        if (!state)
            return QStringLiteral("(no palette state)");
        const int row = state->property("selectedIndex").toInt();
        QQuickItem *r = h.findVisible(QStringLiteral("commandPaletteRow_") + QString::number(row));
        QQuickItem *t = r ? r->findChild<QQuickItem *>(QStringLiteral("commandPaletteTitle")) : nullptr;
        return t ? t->property("text").toString() : QString();
    }
};

TEST_F(CommandPaletteViewTest, CtrlKOpensTypingFiltersArrowsClampAndEnterGoes)
{
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (field = h.findVisible(QStringLiteral("commandPaletteQuery"))); }));
    EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteRow_0")), nullptr); // nothing before typing
    EXPECT_EQ(h.findVisible(QStringLiteral("commandPaletteNoResults")), nullptr);

    h.typeText(field, QStringLiteral("s"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteRow_2")) != nullptr; }));
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    h.keyClick(Qt::Key_Up); // stays on the first row
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    for (int i = 0; i < 10; ++i)
        h.keyClick(Qt::Key_Down); // stops on the last row
    const QString last = selectedTitle();
    EXPECT_NE(last, QStringLiteral("Search"));
    h.typeText(field, QStringLiteral("e")); // "se": typing goes back to the first row
    EXPECT_EQ(selectedTitle(), QStringLiteral("Search"));
    h.typeText(field, QStringLiteral("ttings"));
    EXPECT_EQ(selectedTitle(), QStringLiteral("Settings"));
    h.keyClick(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/settings"); }));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) == nullptr; }));
    EXPECT_TRUE(appRouter->canPop()); // pushed on top

    appRouter->pop();
    ASSERT_TRUE(h.waitSettled());
    h.keyClick(Qt::Key_K, Qt::MetaModifier);
    ASSERT_TRUE(test::waitUntil([&] { return (field = h.findVisible(QStringLiteral("commandPaletteQuery"))); }));
    h.typeText(field, QStringLiteral("zzzz"));
    EXPECT_NE(h.findVisible(QStringLiteral("commandPaletteNoResults")), nullptr);
    h.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) == nullptr; }));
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
    ASSERT_TRUE(
        test::awaitVoid(SettingsStore::instance().set(settings::commandPaletteEnabled.key.toString(), true), 5000));
    h.keyClick(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("commandPaletteQuery")) != nullptr; }));
}

} // namespace
