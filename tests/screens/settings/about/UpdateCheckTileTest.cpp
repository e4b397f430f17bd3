// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/about/UpdateCheckTileState.h"

#include "UpdateTestSupport.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/update/UpdateService.h"
#include "shell/alerts/AlertService.h"

#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Answers the opt-in question before each test, because a tile asks the server nothing until that
// is done. A test of the unanswered state has to take the answer back.
class UpdateTile : public UpdateServerTest {
protected:
    void SetUp() override
    {
        UpdateServerTest::SetUp();
        answerOptIn(true);
    }
    static void answerOptIn(bool answered)
    {
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), answered)));
    }
};

} // namespace

TEST_F(UpdateTile, NothingIsAskedBeforeTheOptInIsAnsweredNorWithoutAServer)
{
    answerOptIn(false);
    {
        UpdateCheckTileState tile;
        // The load still finishes and reads the installed version, which needs no server; only the
        // request is held back.
        ASSERT_TRUE(awaitVoid(tile.runLoad(), 20'000));
        EXPECT_EQ(tile.currentVersionText(), u("0.5.1"));
        EXPECT_TRUE(tile.configured());
    }
    EXPECT_EQ(server.count(QStringLiteral("/updates/pmc/latest")), 0);

    answerOptIn(true);
    settings.serverBaseUrl.clear();
    // Clearing the address changes only the test's settings; apply() has to follow before a new
    // tile is made.
    apply();
    UpdateCheckTileState tile;
    EXPECT_FALSE(tile.configured());
    ASSERT_TRUE(awaitVoid(tile.runLoad(), 20'000));
    // Without a server checkNow() returns without starting, so checking() can be tested at once.
    tile.checkNow();
    EXPECT_FALSE(tile.checking());
    // Looks at every request since the test began, so it covers the first tile as well.
    EXPECT_TRUE(server.requests().isEmpty());
    const std::pair<const char *, const char *> texts[] = {
        {"en", "Updates are not configured for this build"}, {"zh", "此版本未配置更新"}, {"och", "此版未設更新"}};
    for (const auto &[language, text] : texts) {
        ScopedLanguage scoped(language);
        EXPECT_EQ(tile.texts().value(QStringLiteral("notConfigured")).toString(), u(text)) << language;
    }
}

TEST_F(UpdateTile, ShowsADashAndCheckingUntilRead)
{
    UpdateCheckTileState tile;
    EXPECT_EQ(tile.currentVersionText(), u("\u2014"));
    EXPECT_EQ(tile.latestStatusText(), u("Checking..."));
    // The release title carries both parts: the version is shown without its "v", and what follows
    // the dash becomes the notes.
    fake::updates::setLatest(server, "v0.5.2 - Fixes");
    ASSERT_TRUE(awaitVoid(tile.runLoad(), 20'000));
    EXPECT_EQ(tile.currentVersionText(), u("0.5.1"));
    const std::pair<const char *, const char *> rows[] = {
        {"en", "0.5.2 · New version available"}, {"zh", "0.5.2（有新版本可用）"}, {"och", "0.5.2（有新版本）"}};
    // The status is composed on each call, so one finished load serves all three languages.
    for (const auto &[language, row] : rows) {
        ScopedLanguage scoped(language);
        EXPECT_EQ(tile.latestStatusText(), u(row)) << language;
    }
    EXPECT_EQ(tile.notes(), u("Fixes"));
    EXPECT_EQ(AlertService::instance().openCount(), 0) << "the first check never prompts";
}

TEST_F(UpdateTile, AnUnreachableServerReadsUnavailableAndTheUserCheckSaysSo)
{
    UpdateCheckTileState tile;
    ASSERT_TRUE(awaitVoid(tile.runLoad(), 20'000));
    EXPECT_EQ(tile.latestStatusText(), u("Unavailable"));
    // Attached after the first load, so the single message counted below comes from the user's own
    // check.
    QSignalSpy messages(&tile, &UpdateCheckTileState::floatingMessage);
    ASSERT_TRUE(awaitVoid(tile.runCheckNow(), 20'000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u("Could not reach the update server"));
    EXPECT_FALSE(tile.checking());
}

TEST_F(UpdateTile, TheSameVersionIsUpToDateAndASecondTapWaits)
{
    fake::updates::setLatest(server, "v0.5.1");
    UpdateCheckTileState tile;
    QSignalSpy messages(&tile, &UpdateCheckTileState::floatingMessage);
    // The task runs up to its first wait as soon as it is called, so the tile is already checking
    // before anything is awaited.
    QCoro::Task<void> first = tile.runCheckNow();
    EXPECT_TRUE(tile.checking());
    tile.checkNow(); // ignored while the first runs
    ASSERT_TRUE(awaitVoid(std::move(first), 20'000));
    // Counted after the first check has ended: the second tap was dropped, not queued for later.
    EXPECT_EQ(server.count(QStringLiteral("/updates/pmc/latest")), 1);
    EXPECT_EQ(tile.latestStatusText(), u("0.5.1 · Up to date"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u("Up to date"));
}
