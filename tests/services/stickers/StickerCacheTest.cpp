// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Paths.h"
#include "services/stickers/StickerCacheStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pm;
using namespace pm::test;

namespace {

class StickerCacheTest : public AppTest {
protected:
    static StickerCacheStore &store() { return StickerCacheStore::instance(); }
    static QString folder() { return paths::cacheDir() + QStringLiteral("/sticker_cache"); }
    static void save(const QString &hash, const QByteArray &bytes)
    {
        ASSERT_TRUE(awaitVoid(store().save(hash, bytes)));
    }
    // A task without a value gives -1, which no expected size equals, so a failure can't pass for
    // an empty cache.
    static qint64 size() { return awaitTask(store().sizeBytes()).value_or(-1); }
};

// The marker keeps an unreadable file apart from an empty one; the link test relies on that when
// it expects the outside file to be empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST_F(StickerCacheTest, OnlyPlainNameComponentsAreCacheable)
{
    const std::pair<const char *, bool> rows[] = {
        {"abc123", true}, {".hidden", true}, {"a.b", true},   {"", false},     {".", false},
        {"..", false},    {"a/b", false},    {"../x", false}, {"a\\b", false}, {"/etc", false},
    };
    for (const auto &[hash, cacheable] : rows)
        EXPECT_EQ(StickerCacheStore::isCacheableHash(QString::fromUtf8(hash)), cacheable) << hash;
    // Built from a QChar because the rows above are C strings, which end at the first zero
    // character.
    EXPECT_FALSE(StickerCacheStore::isCacheableHash(QString(QChar(0)) + QStringLiteral("x")));

    // The save still completes without an error but writes nothing. Followed literally, the name
    // would lead out of the folder to escape.sticker beside it.
    save(QStringLiteral("../escape"), "x");
    EXPECT_FALSE(QFile::exists(paths::cacheDir() + QStringLiteral("/escape.sticker")));
    EXPECT_FALSE(store().cachedPath(QStringLiteral("../escape")));
}

TEST_F(StickerCacheTest, SavedFilesAreHitsAndTheSizeAndClearServeTheStoragePage)
{
    EXPECT_EQ(size(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder())); // asking the size makes no folder

    save(QStringLiteral("one"), QByteArray(100, 'a'));
    save(QStringLiteral("two"), QByteArray(50, 'b'));
    save(QStringLiteral("one"), QByteArray(10, 'c')); // replaced
    ASSERT_TRUE(store().cachedPath(QStringLiteral("one")));
    EXPECT_EQ(*store().cachedPath(QStringLiteral("one")), folder() + QStringLiteral("/one.sticker"));
    EXPECT_EQ(readAll(*store().cachedPath(QStringLiteral("one"))), QByteArray(10, 'c'));
    EXPECT_FALSE(store().cachedPath(QStringLiteral("three")));
    QDir().mkpath(folder() + QStringLiteral("/sub")); // folders are not counted
    // 10 bytes for the replaced "one" plus 50 for "two"; adding the first version as well would
    // give 160.
    EXPECT_EQ(size(), 60);

    ASSERT_TRUE(awaitVoid(store().clear()));
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(size(), 0);
    // Clearing removed the folder itself, so this save has to make it again.
    save(QStringLiteral("again"), "x");
    EXPECT_TRUE(store().cachedPath(QStringLiteral("again")));
}

TEST_F(StickerCacheTest, APlantedLinkIsNeitherReadNorWrittenThrough)
{
    // Asking for the directory creates it, and the link below needs it to exist.
    ASSERT_TRUE(store().directory());
    const QString outside = paths::cacheDir() + QStringLiteral("/outside.txt");
    // Only creates the file. The temporary QFile closes it at once, so it is empty, and any byte
    // found in it later came through the link.
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(outside, folder() + QStringLiteral("/evil.sticker")));

    EXPECT_FALSE(store().cachedPath(QStringLiteral("evil")));
    EXPECT_FALSE(StickerCacheStore::readFile(folder() + QStringLiteral("/evil.sticker"), 1024));
    save(QStringLiteral("evil"), "sticker");
    EXPECT_EQ(readAll(outside), QByteArray()); // the link was replaced, not followed
    EXPECT_FALSE(QFileInfo(folder() + QStringLiteral("/evil.sticker")).isSymLink());
    EXPECT_EQ(readAll(folder() + QStringLiteral("/evil.sticker")), "sticker");
}

TEST_F(StickerCacheTest, PartsLeftByAKilledRunAreNoHitsAndAreSweptAtTheNextStart)
{
    ASSERT_TRUE(store().directory());
    const QString part = folder() + QStringLiteral("/.incoming-abc123");
    QFile f(part);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half");
    f.close();
    // Drops the store instance, so the next store() call builds a new one, as a fresh process
    // would.
    ServiceRegistry::destroyAllForTests(); // the next run
    // This call creates the new store, and the sweep comes with it, so the check that the file is
    // gone must stay below.
    EXPECT_FALSE(store().cachedPath(QStringLiteral(".incoming-abc123")));
    EXPECT_FALSE(QFile::exists(part));
}

TEST_F(StickerCacheTest, ReadsAreBounded)
{
    save(QStringLiteral("big"), QByteArray(2048, 'x'));
    const QString path = *store().cachedPath(QStringLiteral("big"));
    // A file over the limit gives no result at all, not its first 1024 bytes.
    EXPECT_FALSE(StickerCacheStore::readFile(path, 1024));
    EXPECT_EQ(StickerCacheStore::readFile(path, 4096)->size(), 2048);
}
