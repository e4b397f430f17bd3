// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/BrowserCacheService.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>

using namespace pm;

namespace {

// Runs the browser cache service on real files and checks what it counts, deletes and leaves
// alone. The helpers plant files in the cache folder or outside it, links join the two places, and
// each service task is awaited before the disk is examined.
class BrowserCacheServiceTest : public test::AppTest {
protected:
    static QString cacheFolder() { return QDir(paths::appSupportDir()).filePath(QStringLiteral("cache")); }
    static void writeFile(const QString &path, qint64 bytes)
    {
        // Opening a file for writing does not create its parent folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    // A task without a result becomes -1, which cannot be mistaken for the 0 of an empty cache.
    static qint64 size() { return test::awaitTask(BrowserCacheService::instance().size()).value_or(-1); }
};

} // namespace

TEST_F(BrowserCacheServiceTest, FirstRunMakesTheEmptyFolderAndCountsNothing)
{
    // Asked before looking for the folder, because the test itself never creates it.
    EXPECT_EQ(size(), 0);
    EXPECT_TRUE(QFileInfo(cacheFolder()).isDir());
}

TEST_F(BrowserCacheServiceTest, CountsNestedFilesButNotWhatLinksName)
{
    writeFile(cacheFolder() + QStringLiteral("/a.bin"), 100);
    writeFile(cacheFolder() + QStringLiteral("/deep/er/b.bin"), 23);
    // Outside the folder, reached only through links: neither counted nor followed.
    writeFile(homePath() + QStringLiteral("/outside/big.bin"), 5000);
    ASSERT_TRUE(QFile::link(homePath() + QStringLiteral("/outside"), cacheFolder() + QStringLiteral("/dirlink")));
    ASSERT_TRUE(
        QFile::link(homePath() + QStringLiteral("/outside/big.bin"), cacheFolder() + QStringLiteral("/filelink")));
    // 100 + 23. Following either link would add 5000.
    EXPECT_EQ(size(), 123);
}

TEST_F(BrowserCacheServiceTest, ClearEmptiesTheFolderAndLeavesWhatLinksNameAlone)
{
    writeFile(cacheFolder() + QStringLiteral("/a.bin"), 10);
    writeFile(cacheFolder() + QStringLiteral("/sub/b.bin"), 10);
    writeFile(homePath() + QStringLiteral("/outside/keep.bin"), 10);
    ASSERT_TRUE(QFile::link(homePath() + QStringLiteral("/outside"), cacheFolder() + QStringLiteral("/dirlink")));

    EXPECT_TRUE(test::awaitVoid(BrowserCacheService::instance().clear()));
    // Hidden and System are needed to see dot files and dangling links, which a plain listing
    // passes over.
    EXPECT_TRUE(QDir(cacheFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(homePath() + QStringLiteral("/outside/keep.bin")));
    EXPECT_EQ(size(), 0);
}

TEST_F(BrowserCacheServiceTest, AFileInThePlaceOfTheFolderIsNeitherMeasuredNorTouched)
{
    writeFile(cacheFolder(), 50);
    const auto folder = test::awaitTask(BrowserCacheService::instance().cacheDirectory());
    ASSERT_TRUE(folder);
    // The task did finish; it is the value inside that says there is no usable folder.
    EXPECT_FALSE(*folder);
    EXPECT_EQ(size(), 0);
    EXPECT_TRUE(test::awaitVoid(BrowserCacheService::instance().clear()));
    EXPECT_EQ(QFileInfo(cacheFolder()).size(), 50);
}
