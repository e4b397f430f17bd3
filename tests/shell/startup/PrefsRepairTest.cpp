// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup/PrefsRepair.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "shell/startup/StartupHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

using namespace pm;
using pm::test::awaitTask;
using Screen = platform::DisplayInfoChannel::Display;

namespace {

// Fixture that works on the preferences file of the test app. Copies set aside are looked for in
// the same folder, under the file's name plus ".corrupt-", so a test that counts them has to start
// with none left over from an earlier case.
class PrefsRepairTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        appLogger().clearRecent();
    }
    static platform::PreferencesChannel &prefs()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    static QString path() { return prefs().filePath(); }
    // Opening for writing truncates the old text, and the QFile destructor closes the file, so the
    // bytes are written out once the helper returns. A failed ASSERT leaves this helper but not
    // the calling test.
    static void writeFile(const QByteArray &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The marker text keeps a file that cannot be opened apart from one that is empty; a folder at
    // that path gives the marker too.
    static QByteArray readFile(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList backups()
    {
        const QFileInfo info(path());
        return QDir(info.absolutePath())
            .entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files | QDir::Dirs | QDir::Hidden);
    }
    /// Removes the kept copies and, with `file`, the preferences file (or a folder in its place).
    static void clearBackups(bool file = false)
    {
        const QFileInfo info(path());
        QStringList names = backups();
        if (file)
            names << info.fileName();
        for (const QString &b : names) {
            const QString p = info.absolutePath() + QLatin1Char('/') + b;
            if (QFileInfo(p).isDir())
                QDir(p).removeRecursively();
            else
                QFile::remove(p);
        }
    }
    static bool logged(LogLevel level, const QString &text)
    {
        for (const auto &e : appLogger().recent())
            if (e.level == level && e.message == text)
                return true;
        return false;
    }
};

TEST_F(PrefsRepairTest, DamagedFilesAreKeptAsBackupThenReset)
{
    struct Case {
        const char *name;
        QByteArray content; // empty name: no file at all
        bool repaired;
        LogLevel level;
        // "parse" selects the parse-failure message, other text the invalid-root one. It is null
        // for the rows that expect no repair, where it is not read.
        const char *line;
    };
    const QString invalidRoot = QStringLiteral("Shared preferences file had an invalid root JSON value and was reset.");
    const QString parseFailed = QStringLiteral("Shared preferences JSON parse failed and the file was reset.");
    // Two kinds of damage are told apart: text whose root is not an object is a warning, while
    // cut-off JSON or a byte that is not UTF-8 is an error. A file of whitespace counts as healthy
    // and has to stay byte for byte as it was.
    const Case cases[] = {
        {"array", "[]", true, LogLevel::Warning, "invalid"},
        {"number", "42", true, LogLevel::Warning, "invalid"},
        {"string", "\"x\"", true, LogLevel::Warning, "invalid"},
        {"truncated", "{\"theme\":\"dark\",", true, LogLevel::Error, "parse"},
        {"bad utf-8", "{\"k\":\"\xff\"}", true, LogLevel::Error, "parse"},
        {"blank", " \n\t ", false, LogLevel::Info, nullptr},
        {"healthy", "{\"theme\":\"dark\"}", false, LogLevel::Info, nullptr},
    };
    for (const Case &c : cases) {
        // Both the copies and the log are emptied per row, because the checks below expect exactly
        // one copy after a repair and no log entry at all after a healthy check.
        clearBackups();
        appLogger().clearRecent();
        writeFile(c.content);
        EXPECT_EQ(awaitTask(repairPrefsFile()), c.repaired) << c.name;
        if (c.repaired) {
            EXPECT_EQ(readFile(path()), QByteArray("{}")) << c.name;
            const QStringList kept = backups();
            ASSERT_EQ(kept.size(), 1) << c.name;
            EXPECT_EQ(readFile(QFileInfo(path()).absolutePath() + QLatin1Char('/') + kept.first()), c.content)
                << c.name;
            EXPECT_TRUE(logged(c.level, QLatin1String(c.line) == QLatin1String("parse") ? parseFailed : invalidRoot))
                << c.name;
        } else {
            EXPECT_EQ(readFile(path()), c.content) << c.name;
            EXPECT_TRUE(backups().isEmpty()) << c.name;
            EXPECT_TRUE(appLogger().recent().isEmpty()) << c.name;
        }
    }
}

TEST_F(PrefsRepairTest, MissingFileIsHealthyAndUnreadableOneIsMovedAsideWhole)
{
    QFile::remove(path());
    EXPECT_EQ(awaitTask(repairPrefsFile()), false);
    EXPECT_FALSE(QFileInfo::exists(path()));

    // The inner folder serves as content to look for later: finding it under the copy's name shows
    // that the folder was moved together with what it held.
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/inner"))); // a folder where the file should be cannot be read
    EXPECT_EQ(awaitTask(repairPrefsFile()), true);
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed while checking shared preferences file integrity.")));
    EXPECT_FALSE(QFileInfo::exists(path()));
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QFileInfo(QFileInfo(path()).absolutePath() + QLatin1Char('/') + kept.first() + QStringLiteral("/inner"))
                    .isDir());
    // The path is free again, so the store can create its file there. The read that follows has no
    // flush before it, so setValue itself must have written by the time it returns.
    EXPECT_TRUE(prefs().setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    EXPECT_EQ(readFile(path()), QByteArray(R"({"theme":"dark"})"));
    clearBackups();
}

// Start-up's step 6 as the program runs it, with and without a server named on the command line:
// whatever the damage, the old file is kept aside, the user is told, and only then is anything written.
TEST_F(PrefsRepairTest, DamagedFileIsKeptAsideBeforeTheCommandLineServerIsSaved)
{
    struct Damage {
        const char *name;
        QByteArray content; // empty: a folder stands where the file should be
    };
    // The truncated row carries session_uid so that the last check in the loop has something to
    // find if damaged text were salvaged. The garbage row gives its length, 20, because the
    // literal starts with a zero byte and would otherwise be taken as an empty string.
    const Damage damages[] = {
        {"truncated", R"({"serversV2":["x"],"session_uid":"u1)"},
        {"garbage", QByteArray("\x00\x9f\xffSQLite format 3\x00\x01", 20)},
        {"array root", "[1,2,3]"},
        {"unreadable", {}},
    };
    const QString url = QStringLiteral("http://127.0.0.1:8456");
    for (const Damage &d : damages) {
        for (const bool withServer : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (withServer ? " with --server" : " without --server"));
            const QString dir = QFileInfo(path()).absolutePath();
            // The file itself goes too: the pass before may have left a saved store at this path,
            // and the next damage may be a folder, which cannot be created where a file stands.
            clearBackups(true);
            if (d.content.isEmpty())
                ASSERT_TRUE(QDir().mkpath(path()));
            else
                writeFile(d.content);
            prefs().reload(); // the store reads the damaged file, as at the program's start
            QStringList args{QStringLiteral("pellmar_client")};
            if (withServer)
                args << QStringLiteral("--server") << url;

            const auto result = awaitTask(checkPrefsThenSelectServer(args));
            ASSERT_TRUE(result.has_value());
            EXPECT_TRUE(result->repaired); // the root view tells the user once

            const QStringList kept = backups();
            // One copy is expected even when the server is saved after the repair: that write must
            // not set a second one aside.
            ASSERT_EQ(kept.size(), 1);
            const QString aside = dir + QLatin1Char('/') + kept.first();
            if (d.content.isEmpty())
                EXPECT_TRUE(QFileInfo(aside).isDir());
            else
                EXPECT_EQ(readFile(aside), d.content);
            prefs().flush();
            const QByteArray now = readFile(path());
            EXPECT_EQ(now.contains("127.0.0.1"), withServer) << now.toStdString();
            EXPECT_FALSE(now.contains("session_uid"));
        }
    }
}

// A store that could not read its file never replaces it: the first write moves it aside first.
TEST_F(PrefsRepairTest, StoreMovesAnUnreadFileAsideBeforeItsFirstWrite)
{
    // No repair function is called in this test. The text stops after a comma, so the store cannot
    // parse it on reload, and moving it aside has to come from the store's own write.
    writeFile(R"({"session_uid":"u1",)");
    prefs().reload();
    EXPECT_TRUE(prefs().setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    prefs().flush();
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(path()).absolutePath() + QLatin1Char('/') + kept.first()),
              QByteArray(R"({"session_uid":"u1",)"));
    EXPECT_EQ(readFile(path()), QByteArray(R"({"theme":"dark"})"));
    clearBackups();
}

TEST_F(PrefsRepairTest, StoreReadsTheResetFileAfterRepair)
{
    writeFile("[1,2]");
    ASSERT_EQ(prefs().keys().size(), 0); // the broken file was already read once, as empty
    const auto result = awaitTask(checkPrefsIntegrity(true));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->repaired);
    // The test calls no reload between the repair and this write, so the store has to go on from
    // the reset file by itself. The exact text below shows that nothing but the new key is in it.
    EXPECT_TRUE(prefs().setValue(QStringLiteral("theme"), QStringLiteral("dark")));
    EXPECT_EQ(readFile(path()), QByteArray(R"({"theme":"dark"})"));

    // Repair off leaves even a broken file alone.
    writeFile("[");
    const auto off = awaitTask(checkPrefsIntegrity(false));
    ASSERT_TRUE(off.has_value());
    EXPECT_FALSE(off->repaired);
    EXPECT_EQ(readFile(path()), QByteArray("["));
}

TEST_F(PrefsRepairTest, FarOffWindowPositionIsForgottenKeepingTheSize)
{
    // 1440 × 900 logical on a 2× display.
    const QList<Screen> screen{Screen{QStringLiteral("main"), QSizeF(2880, 1800), 2.0, QRectF(0, 0, 1440, 900)}};
    struct Case {
        const char *name;
        std::optional<double> x, y, w, h;
        bool forgotten;
    };
    // With W = 1440 and H = 900, x = 2900 lies beyond 2W = 2880; in raw pixels 2W would be 5760
    // and the position would stay. To the left the window's right edge counts: -2000 + 800 = -1200
    // is still inside -1440, -3000 + 800 = -2200 is not. Upwards, -1650 with the fallback height
    // of 800 ends at -850, inside -900, while -1701 + 800 = -901 is outside. At the bottom the
    // limit itself, 1800, already counts as outside.
    const Case cases[] = {
        {"right of 2W", 2900, 100, 800, 600, true},
        {"left but overlapping", -2000, 100, 800, 600, false},
        {"left beyond -W", -3000, 100, 800, 600, true},
        {"below 2H", 100, 1800, 800, 600, true},
        {"just inside 2H", 100, 1799, 800, 600, false},
        {"above, size absent uses 800", 100, -1650, std::nullopt, std::nullopt, false},
        {"above beyond -H", 100, -1701, 800, 800, true},
        {"only x saved", 9000, std::nullopt, 800, 600, false},
    };
    for (const Case &c : cases) {
        prefs().clear();
        auto put = [](const char *k, std::optional<double> v) {
            if (v)
                prefs().setValue(QString::fromLatin1(k), *v);
        };
        put("window_x", c.x);
        put("window_y", c.y);
        put("window_width", c.w);
        put("window_height", c.h);
        appLogger().clearRecent();
        EXPECT_EQ(recoverWindowPosition(prefs(), screen), c.forgotten) << c.name;
        // In the row that saved no y, x survives: half a position is not judged. The size keys
        // stay wherever they were saved, whether or not the position was dropped.
        EXPECT_EQ(prefs().contains(QStringLiteral("window_x")), c.x && !c.forgotten) << c.name;
        EXPECT_EQ(prefs().contains(QStringLiteral("window_width")), c.w.has_value()) << c.name;
        EXPECT_EQ(
            logged(LogLevel::Warning,
                   QStringLiteral("Saved window position was far outside the current screen bounds and was reset.")),
            c.forgotten)
            << c.name;
    }
}

TEST_F(PrefsRepairTest, DisplaysNotReadyOrAbsentLeaveThePosition)
{
    prefs().setValue(QStringLiteral("window_x"), 99999.0);
    prefs().setValue(QStringLiteral("window_y"), 99999.0);
    EXPECT_FALSE(recoverWindowPosition(prefs(), {}));
    EXPECT_FALSE(recoverWindowPosition(prefs(), {Screen{QStringLiteral("new"), QSizeF(), 1.0, QRectF()}}));
    EXPECT_TRUE(logged(
        LogLevel::Debug,
        QStringLiteral("Skipping saved window position recovery because display information is not ready yet.")));
    EXPECT_TRUE(prefs().contains(QStringLiteral("window_x")));
    // A ratio of 0 counts as 1.
    EXPECT_EQ(displayLogicalSize(Screen{QStringLiteral("odd"), QSizeF(1000, 500), 0.0, QRectF()}), QSizeF(1000, 500));

    // Through the platform's real display list the same saved frame is far off.
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    // This overload takes no display list and is awaited because it gets the displays from the
    // platform itself.
    EXPECT_EQ(awaitTask(recoverWindowPosition(prefs())), true);
    EXPECT_FALSE(prefs().contains(QStringLiteral("window_y")));
}

} // namespace
