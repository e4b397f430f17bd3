// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's lists as views see them: each change of a source is the row signal it stands for.
#include "AwaitTask.h"
#include "TestApp.h"
#include "services/l10n/ScopedLanguage.h"
#include "shell/navigation/HomeDashboardState.h"
#include "shell/navigation/ShellState.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::shell;

namespace {

using Fatal = QAbstractItemModelTester::FailureReportingMode;

QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.index(r, 0).data(role).toString());
    return out;
}

/// The model tester and the signals a view acts on, watched from before the first change.
struct RowSignals {
    explicit RowSignals(QAbstractItemModel *model)
        : tester(model, Fatal::Fatal), changed(model, &QAbstractItemModel::dataChanged),
          inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          resets(model, &QAbstractItemModel::modelReset)
    {}
    QAbstractItemModelTester tester;
    QSignalSpy changed, inserted, removed, resets;
};

class ShellListsTest : public test::AppTest {
protected:
    ShellFacts facts;
    BadgeCounts counts;
    int logouts = 0;
    ShellPorts ports()
    {
        return {[this] { return facts; }, [this] { return counts; }, [] { return LayoutSettings{}; },
                [this] { ++logouts; }};
    }
};

TEST_F(ShellListsTest, DestinationsFollowTheirSourcesRowByRow)
{
    facts.hasProfile = true;
    facts.role = QStringLiteral("user");
    facts.features.forum = facts.features.announcement = false;
    test::ScopedLanguage::set("zh");
    ShellState state(ports());
    ShellDestinationModel &model = *state.destinations();
    RowSignals rows(&model);
    auto &[tester, changed, inserted, removed, resets] = rows;
    EXPECT_EQ(column(model, ShellDestinationModel::PathRole), (QStringList{"/chat", "/account"}));

    // The server turns the forum on: one row, in its place.
    facts.features.forum = true;
    state.refresh();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(column(model, ShellDestinationModel::PathRole), (QStringList{"/chat", "/forum", "/account"}));

    // Unread chats: the chat row's badge and nothing else.
    counts.unreadChats = 3;
    state.refresh();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{ShellDestinationModel::BadgeRole});
    EXPECT_EQ(model.index(0, 0).data(ShellDestinationModel::BadgeRole).toString(), QStringLiteral("3"));

    // A change that moves nothing the rows show emits nothing.
    state.setWidth(900);
    EXPECT_EQ(changed.count(), 1);

    // Another language: every label, only the labels.
    changed.clear();
    test::ScopedLanguage::set("en");
    ASSERT_EQ(changed.count(), 3);
    for (const auto &signal : changed)
        EXPECT_EQ(signal.at(2).value<QList<int>>(), QList<int>{ShellDestinationModel::LabelRole});
    EXPECT_EQ(column(model, ShellDestinationModel::LabelRole), (QStringList{"Chat", "Forum", "Account"}));

    // An admin gains the last tab; the forum switched off loses its row.
    facts.role = QStringLiteral("admin");
    facts.features.forum = false;
    state.refresh();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 2);
    EXPECT_EQ(column(model, ShellDestinationModel::PathRole), (QStringList{"/chat", "/account", "/admin"}));
    EXPECT_EQ(resets.count(), 0);

    state.logout();
    EXPECT_EQ(logouts, 1);
}

TEST_F(ShellListsTest, DashboardTilesComeAndGoWithTheirCounts)
{
    HomeDashboardState state(HomeDashboardPorts{[this] { return counts; }});
    DashboardTileModel &model = *state.tiles();
    RowSignals rows(&model);
    auto &[tester, changed, inserted, removed, resets] = rows;
    EXPECT_EQ(model.count(), 0);

    counts.unreadChats = 7;
    counts.unreadForum = 2;
    state.refresh();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(column(model, DashboardTileModel::RouteRole), (QStringList{"/chat", "/forum"}));

    // 7 to 150: the count and its text change, the tile stays.
    counts.unreadChats = 150;
    state.refresh();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(),
              (QList<int>{DashboardTileModel::CountRole, DashboardTileModel::CountTextRole}));
    EXPECT_EQ(model.index(0, 0).data(DashboardTileModel::CountTextRole).toString(), QStringLiteral("99+"));

    // Notifications arrive between the two; the chats are read.
    counts.unreadNotifications = 1;
    counts.unreadChats = 0;
    state.refresh();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(column(model, DashboardTileModel::RouteRole), (QStringList{"/notifications", "/forum"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
