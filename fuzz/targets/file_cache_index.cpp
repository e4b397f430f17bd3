// SPDX-License-Identifier: GPL-3.0-or-later
// The file cache's SQLite index as found on disk, opened as start-up opens the cache (an entry
// limit of three, so the least recently used go too). Whatever the index holds, the cache
// opens (a damaged index is started again), keeps only entries whose file is one of its own
// names directly in its folder (and a hit while that file is there), never removes a file outside that folder, and
// opens again with nothing it had not kept.
#include "AwaitTask.h"
#include "FuzzSupport.h"

#include "services/transfer/FileCacheManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pm;

namespace {

QString s_folder;
const QString kName = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000");

FileCacheConfig config()
{
    FileCacheConfig c;
    c.storeName = QStringLiteral("fuzz_file_cache");
    c.maxEntries = 3;
    return c;
}

std::unique_ptr<FileCacheManager> openCache()
{
    try {
        auto opened = test::awaitTask(FileCacheManager::open(config()), fuzz::kTaskDeadlineMs);
        if (!opened)
            fuzz::fail("the cache never opened");
        return std::move(*opened);
    } catch (const std::exception &e) {
        fuzz::fail("the cache did not open", e.what());
    }
}

QStringList urlsOf(const FileCacheManager &cache)
{
    QStringList urls;
    for (const FileCacheEntry &e : cache.entries())
        urls << e.url;
    urls.sort();
    return urls;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    s_folder = openCache()->folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDir(s_folder).removeRecursively();
    QDir().mkpath(s_folder);
    QFile::setPermissions(s_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fuzz::writeFile(QDir(s_folder).filePath(FileCacheManager::indexFileName()), fuzz::bytes(data, size));
    // Files an index may name: the cache's own kind, with and without an extension, and one
    // beside the folder that no entry may reach.
    for (const QString &name : {kName, kName + QStringLiteral(".png"), QStringLiteral("x")})
        fuzz::writeFile(QDir(s_folder).filePath(name), "file");
    const QString outside = QFileInfo(s_folder).dir().filePath(QStringLiteral("outside"));
    fuzz::writeFile(outside, "keep");

    QStringList first;
    {
        const auto cache = openCache();
        if (cache->entryCount() > 3)
            fuzz::fail("more entries than the limit");
        for (const FileCacheEntry &e : cache->entries()) {
            const QFileInfo file(e.file);
            if (file.absolutePath() != QFileInfo(s_folder).absoluteFilePath())
                fuzz::fail("an entry whose file is not in the folder", e.file.toUtf8());
            // Two entries may name one file (only an index written by someone else does) and the
            // limit take it with the other: that entry is no hit, which cached() finds out itself.
            if (file.isFile() && !cache->cached(e.url))
                fuzz::fail("an entry whose file is there is not a hit", e.url.toUtf8());
        }
        first = urlsOf(*cache);
    }
    fuzz::keepWritten(QDir(s_folder).filePath(FileCacheManager::indexFileName()));
    if (!QFileInfo::exists(outside))
        fuzz::fail("the index removed a file outside its folder");
    // Opened again, it finds what it kept (less only where two entries named one file and the
    // limit took that file with the other).
    const auto again = openCache();
    for (const QString &url : urlsOf(*again)) {
        if (!first.contains(url))
            fuzz::fail("an entry came back that the first open did not keep", url.toUtf8());
    }
    return 0;
}
