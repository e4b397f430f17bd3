// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences file is written by a thread of its own: whatever reads the file, and the next run,
// must still meet exactly what memory held.
#include "TestApp.h"
#include "TestLog.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "plugins/JsonFilePreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace pm;

namespace {

class PreferencesFileTest : public test::AppTest {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.json")); }
    std::unique_ptr<runner::JsonFilePreferences> open() const
    {
        return std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences, path());
    }
    static std::optional<Json> readJson(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return json::parse(QByteArrayView(f.readAll()));
    }
};

// Keys and values that need escaping, every supported type, and a burst of writes that fold together.
TEST_F(PreferencesFileTest, FileMatchesMemoryAfterABurst)
{
    auto prefs = open();
    const QList<std::pair<QString, QVariant>> rows{
        {QStringLiteral("plain"), QStringLiteral("text")},
        {QStringLiteral("quote\"and\\slash"), QStringLiteral("line\nbreak\t\"q\"")},
        {QStringLiteral("键"), QStringLiteral("值 🙂")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("big"), qint64(9'007'199'254'740'993)},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto &[key, value] : rows)
        ASSERT_TRUE(prefs->setValue(key, value)) << key.toStdString();
    for (int i = 0; i < 500; ++i)
        prefs->setValue(QStringLiteral("counter"), i);
    prefs->setValue(QStringLiteral("gone"), 1);
    prefs->remove(QStringLiteral("gone"));

    const auto stored = readJson(prefs->filePath());
    ASSERT_TRUE(stored && stored->is_object());
    EXPECT_EQ(stored->size(), rows.size() + 1);
    EXPECT_EQ((*stored)["counter"], 499);
    EXPECT_FALSE(stored->contains("gone"));
    auto reread = open();
    for (const auto &[key, value] : rows)
        EXPECT_EQ(reread->value(key), prefs->value(key)) << key.toStdString();
}

// No explicit flush: the store's end writes what was handed over, as the next run expects.
TEST_F(PreferencesFileTest, LastWritesSurviveTheStoresEnd)
{
    {
        auto prefs = open();
        for (int i = 0; i < 200; ++i)
            prefs->setValue(QStringLiteral("draft"), QStringLiteral("typed %1").arg(i));
    }
    EXPECT_EQ(open()->value(QStringLiteral("draft")).toString(), QStringLiteral("typed 199"));
}

// A write still under way must not land over what reload() reads, nor after a file written by hand.
TEST_F(PreferencesFileTest, ReloadReadsTheFileAfterPendingWrites)
{
    auto prefs = open();
    for (int i = 0; i < 100; ++i)
        prefs->setValue(QStringLiteral("n"), i);
    prefs->reload();
    EXPECT_EQ(prefs->value(QStringLiteral("n")).toInt(), 99);

    prefs->setValue(QStringLiteral("n"), 100);
    QFile f(prefs->filePath()); // waits for the write of 100
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"n": 7})");
    f.close();
    prefs->reload();
    EXPECT_EQ(prefs->value(QStringLiteral("n")).toInt(), 7);
}

// The disk error of a write in the background shows in the next write's result, and in the log.
TEST_F(PreferencesFileTest, AFailedWriteIsReportedByTheNextOne)
{
    // A file where the folder should be: no write can succeed there (a folder in the file's place
    // would be moved aside instead, as every file the store could not read).
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    appLogger().clearRecent();
    auto prefs = std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences,
                                                               blocker.fileName() + QStringLiteral("/prefs.json"));
    prefs->setValue(QStringLiteral("a"), 1);
    prefs->flush();
    EXPECT_FALSE(prefs->setValue(QStringLiteral("a"), 2));
    EXPECT_EQ(prefs->value(QStringLiteral("a")).toInt(), 2); // memory keeps it for this run
    EXPECT_GE(test::countLogged(LogLevel::Error, QStringLiteral("JsonFilePreferences.save failed")), 1);
}

// A file that is there but could not be read (here a folder in its place) is never written over.
TEST_F(PreferencesFileTest, AFileThatCouldNotBeReadIsMovedAsideBeforeTheFirstWrite)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("prefs.json/kept")));
    appLogger().clearRecent();
    auto prefs = open();
    EXPECT_TRUE(prefs->keys().isEmpty());
    EXPECT_TRUE(QFileInfo(path()).isDir()); // reading moves nothing
    EXPECT_TRUE(prefs->setValue(QStringLiteral("a"), 1));
    prefs->flush();
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("prefs.json.corrupt-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(aside.first() + QStringLiteral("/kept"))).isDir());
    EXPECT_EQ(readJson(path()), Json({{"a", 1}}));
}

} // namespace
