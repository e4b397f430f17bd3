// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/settings/storage/StoragePageState.h"

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "ServerFixture.h"
#include "core/JsonType.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageBackupService.h"
#include "services/transfer/FileCacheService.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;
using namespace pm::test;

namespace {

// Tests the storage page's state object and, in the on-screen cases, its QML: the sizes shown,
// cache clears, the size limit, removal per room, backup and reset. A test seeds folders or the
// message store first and then calls open(), which builds the page and waits until its figures are
// loaded. The page's texts and questions land in the fixture's notices and questions lists through
// replaced ports. Those lists keep growing, so a test empties notices before it waits for a second
// action's text.
QString u(const char *s) { return QString::fromUtf8(s); }

// Makes the parent folders as needed and replaces an existing file; size 0 gives an empty file
// that still counts as one. A failed ASSERT in here returns from the helper and does not stop the
// calling test by itself.
void writeFile(const QString &path, qint64 size)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

ChatMessage message(const QString &id, qint64 at, const QString &text)
{
    ChatMessageData d;
    d.id = id;
    // The id has to be a decimal number: toLongLong() gives 0 for other text, and messages with
    // different ids would then share one mid.
    d.mid = id.toLongLong();
    d.senderUid = 7;
    d.status = MessageStatus::sent;
    d.text = text;
    d.timestampMs = at;
    return ChatMessage(std::move(d));
}

/// The system's file opener, noting what it was handed.
class RecordingOpener final : public platform::OpenFileChannel {
public:
    RecordingOpener() : OpenFileChannel(platform::names::kOpenFile) {}
    platform::OpenFileResult open(const QString &path) override
    {
        // Nothing is opened on the machine; the path is kept and the caller is told it worked.
        opened.append(path);
        return platform::OpenFileResult::Done;
    }
    QStringList opened;
};

/// The platform's file selector, answering the path the test set and noting what it was asked.
class ScriptedSelector final : public platform::FileSelectorChannel {
public:
    ScriptedSelector() : FileSelectorChannel(platform::names::kFileSelector) {}
    QCoro::Task<std::optional<QString>> openFile(platform::FileDialogOptions options) override
    {
        asked.append(options);
        // The answer is copied and not used up, so a test can export to a path and then import
        // from the same one without setting it again.
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
    QCoro::Task<std::optional<QStringList>> openFiles(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> directoryPath(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> savePath(platform::FileDialogOptions options) override
    {
        asked.append(options);
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
    // Without a value the selector answers as if the user had cancelled.
    std::optional<QString> answer;
    QList<platform::FileDialogOptions> asked;
};

// Answers the backup service's two dialogs from fields the test sets. An unset field stands for a
// cancelled dialog. Opening hands over the bytes themselves and not a path, so an import can be
// fed a backup that was never on disk.
class ScriptedBackupDialogs final : public BackupFileDialogs {
public:
    std::optional<QString> savePath;
    std::optional<QByteArray> openBytes;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override
    {
        std::optional<QString> chosen = savePath;
        co_return chosen;
    }
    QCoro::Task<std::optional<QByteArray>> chooseFileToOpen() override
    {
        std::optional<QByteArray> chosen = openBytes;
        co_return chosen;
    }
};

/// The storage page over the live caches, store and backup in the test's home, signed in to the
/// fake server; only the disk query, the question and the messages are the test's.
class StoragePageTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ScopedLanguage::set("en");
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        auto opener = std::make_unique<RecordingOpener>();
        // The raw pointer is taken before the move: the registry owns the opener from then on, and
        // the fixture only looks at what it recorded. The backup dialogs below are handed over in
        // the same way.
        fileOpener = opener.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(u("OpenFilePlugin"))
            .registerChannel(std::move(opener));
        auto dialogs = std::make_unique<ScriptedBackupDialogs>();
        backupDialogs = dialogs.get();
        MessageBackupService::instance().setDialogs(std::move(dialogs));
    }
    void TearDown() override
    {
        // The page goes first, because its ports hold lambdas that point into this fixture and it
        // works on services the base teardown is about to take down.
        page.reset();
        SessionTest::TearDown();
    }

    // fake.signIn() gives a false value on success, hence the ASSERT_FALSE. The message store
    // needs its scope before messages can be saved, so this runs before saveMessages(). A test
    // that leaves it out sees the page signed out, with the caches but without the database
    // folder.
    void signIn()
    {
        fake.start();
        ASSERT_FALSE(fake.signIn());
        ASSERT_TRUE(LocalMessageStore::instance().hasScope());
    }

    // Starts from the live ports and replaces three. The lambdas read the fixture's fields when
    // they are called, so a test may change disk or answer after the ports were made, for instance
    // between two imports.
    StoragePorts ports()
    {
        StoragePorts p = StoragePorts::live();
        p.diskSpace = [this] { return disk; };
        p.confirm = [this](QString title, QString message) -> QCoro::Task<bool> {
            // Title and message are joined into one string, so a test can look for a text without
            // caring which of the two carries it.
            questions.append(title + QStringLiteral(" | ") + message);
            co_return answer;
        };
        p.notify = [this](QString text) { notices.append(text); };
        return p;
    }
    // Each call builds a new page and destroys the one before it, so a reference from an earlier
    // call must not be used afterwards. The wait is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    StoragePageState &open()
    {
        page = std::make_unique<StoragePageState>(ports());
        EXPECT_TRUE(waitUntil([this] { return !page->loading(); }, 20'000));
        return *page;
    }
    /// The tile on screen over the given state.
    static bool loadPage(QmlHarness &h, StoragePageState &s)
    {
        // The harness is a local of the test body, so its QML is gone before TearDown() destroys
        // the state it is bound to.
        h.view().resize(700, 900);
        return h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    id: root
    width: 700; height: 900
    property StoragePageState given
    // Records what the page pushes.
    property QtObject router: QtObject {
        property string pushed
        function push(location) { pushed = location }
    }
    StoragePage { objectName: "page"; width: parent.width; storage: root.given; router: root.router }
})",
                          {{QStringLiteral("given"), QVariant::fromValue<QObject *>(&s)}});
    }
    // Both halves are needed: an action may not have turned busy yet when the wait begins, and a
    // text left from an earlier action would end the wait too soon. An action that says nothing
    // would run into the timeout, so cancelled imports and exports are awaited directly.
    bool settled()
    {
        return waitUntil([this] { return !page->busy() && !notices.isEmpty(); }, 20'000);
    }

    static QString cacheFolder(const char *name) { return QDir(paths::cacheDir()).filePath(u(name)); }
    // This folder lies under the application support directory and not under the cache directory
    // like the others.
    static QString toolkitFolder() { return QDir(paths::appSupportDir()).filePath(u("cache")); }
    static LocalMessageStore &store() { return LocalMessageStore::instance(); }
    static void saveMessages(const QString &room, const QList<ChatMessage> &messages)
    {
        ASSERT_TRUE(awaitVoid(store().saveMessages(room, messages), 20'000));
    }
    // Adds up the messages of all rooms: two in G1 and one in U5 give 3.
    static qint64 storedCount()
    {
        const auto counts = awaitTask(store().roomMessageCounts(), 20'000)
                                .value_or(std::vector<std::pair<QString, RoomStorageUsage>>{});
        qint64 n = 0;
        for (const auto &[key, usage] : counts)
            n += usage.messages;
        return n;
    }

    FakeServerSelection fake;
    // Free space comes first, then the total, both in MiB: 1024 and 4096 show as 1.0 GiB free of
    // 4.0 GiB.
    std::optional<DiskSpace> disk = DiskSpace{1024.0, 4096.0};
    bool answer = true;
    QStringList questions;
    QStringList notices;
    // Owned by the platform registry, and the dialogs below by the backup service; neither is
    // deleted here.
    RecordingOpener *fileOpener = nullptr;
    ScriptedBackupDialogs *backupDialogs = nullptr;
    std::unique_ptr<StoragePageState> page;
};

} // namespace

TEST_F(StoragePageTest, FiguresComeFromTheSeededFoldersAndTheDiskAnswer)
{
    writeFile(cacheFolder("pellmar_media_proxy") + QStringLiteral("/a.cache"), 1000);
    writeFile(cacheFolder("pellmar_media_proxy") + QStringLiteral("/a.meta"), 50); // not media: not counted
    // Two files of 1024 bytes make 2048, shown as 2.0 KiB. The 1000 bytes above stay below 1024
    // and are shown in plain bytes.
    writeFile(cacheFolder("sticker_cache") + QStringLiteral("/h1.sticker"), 1024);
    writeFile(cacheFolder("sticker_cache") + QStringLiteral("/h2.sticker"), 1024);
    // One level further down, so the figure has to come from a walk through subfolders; 1536 /
    // 1024 gives 1.5 KiB.
    writeFile(toolkitFolder() + QStringLiteral("/deep/x.bin"), 1536);
    // Empty files add nothing to the size but do count, which gives "0 B · 3 files".
    for (const char *name : {"/f1", "/f2", "/f3"})
        writeFile(FileCacheService::fileCacheDirectory() + u(name), 0);

    StoragePageState &s = open();
    EXPECT_EQ(s.mediaProxyText(), u("1000 B"));
    EXPECT_EQ(s.stickerText(), u("2.0 KiB"));
    EXPECT_EQ(s.toolkitText(), u("1.5 KiB"));
    EXPECT_EQ(s.fileCacheText(), u("0 B · 3 files"));
    EXPECT_TRUE(s.diskKnown());
    // Used is total less free: 4096 - 1024 = 3072 MiB, which is 3.0 GiB and 75% of the total.
    EXPECT_EQ(s.usedPercentText(), u("75%"));
    EXPECT_EQ(s.usedOfTotalText(), u("3.0 GiB / 4.0 GiB"));
    EXPECT_EQ(s.freeText(), u("Free: 1.0 GiB"));
    // Nobody signed in: no database row, the caches all the same.
    EXPECT_FALSE(s.showDatabaseFolder());
    EXPECT_EQ(s.databaseText(), u("0 B"));
}

TEST_F(StoragePageTest, TheUsageBlockFollowsTheDiskAnswer)
{
    struct Case {
        std::optional<DiskSpace> disk;
        bool known;
        const char *percent;
        const char *usedOfTotal;
    };
    // A total that is missing or 0 makes the disk unknown, so no percentage is worked out from it.
    // Used never drops below 0: 8 free of 4 gives 0%. In the last row 3 - 1 = 2 used, and 2 / 3 is
    // rounded up to 67%.
    const Case cases[] = {
        {std::nullopt, false, "", ""},
        {DiskSpace{0.0, 0.0}, false, "", ""},
        {DiskSpace{std::nullopt, std::nullopt}, false, "", ""},
        {DiskSpace{8.0, 4.0}, true, "0%", "0 B / 4.0 MiB"},                // more free than total
        {DiskSpace{std::nullopt, 4.0}, true, "100%", "4.0 MiB / 4.0 MiB"}, // free unknown counts as 0
        {DiskSpace{1.0, 3.0}, true, "67%", "2.0 MiB / 3.0 MiB"},
    };
    for (const Case &c : cases) {
        disk = c.disk;
        // A new page for each case, since the disk answer is read while the page loads.
        StoragePageState &s = open();
        EXPECT_EQ(s.diskKnown(), c.known) << c.percent;
        EXPECT_EQ(s.usedPercentText(), u(c.percent));
        EXPECT_EQ(s.usedOfTotalText(), u(c.usedOfTotal));
        EXPECT_EQ(s.fileCacheText(), u("0 B")) << "an empty cache shows the size alone";
    }
}

TEST_F(StoragePageTest, ClearAllEmptiesEveryCacheLeavesTheDatabaseAndFreesTheButtons)
{
    signIn();
    saveMessages(u("G1"), {message(u("1"), 1000, u("hello"))});
    writeFile(cacheFolder("pellmar_media_proxy") + QStringLiteral("/a.cache"), 1000);
    writeFile(cacheFolder("sticker_cache") + QStringLiteral("/h1.sticker"), 1024);
    writeFile(toolkitFolder() + QStringLiteral("/deep/x.bin"), 1536);
    // The cache manager is brought up before f1 is put in its folder, so the clear has to remove a
    // file the manager did not store itself.
    ASSERT_TRUE(awaitTask(FileCacheService::instance().cacheManager(), 20'000).value_or(nullptr));
    writeFile(FileCacheService::fileCacheDirectory() + QStringLiteral("/f1"), 10);

    StoragePageState &s = open();
    // Taken before the clear and compared after it, to show that the stored messages were not
    // touched.
    const qint64 database = s.databaseBytes();
    ASSERT_GT(database, 0);
    EXPECT_TRUE(s.showDatabaseFolder());
    bool sawBusy = false;
    // Busy is sampled at each change, because the clear can be over before the test looks at the
    // flag itself.
    QObject::connect(&s, &StoragePageState::changed, &s, [&] { sawBusy = sawBusy || s.busy(); });
    s.clearAllCaches();
    // The guard matters: if the first clear had already ended, the second would be accepted and
    // add a notice of its own.
    if (s.busy())
        s.clearStickerCache(); // refused while one runs: one notice only
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(notices, QStringList{u("Cache cleared")});
    EXPECT_EQ(s.mediaProxyBytes() + s.stickerBytes() + s.toolkitBytes() + s.fileCacheBytes(), 0);
    EXPECT_EQ(s.fileCacheCount(), 0);
    EXPECT_EQ(s.databaseBytes(), database);
    EXPECT_FALSE(QFile::exists(cacheFolder("sticker_cache") + QStringLiteral("/h1.sticker")));
    EXPECT_FALSE(QFile::exists(toolkitFolder() + QStringLiteral("/deep/x.bin")));
    EXPECT_FALSE(QFile::exists(FileCacheService::fileCacheDirectory() + QStringLiteral("/f1")));
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(StoragePageTest, AClearDeletesNothingThroughALinkAndSaysWhatStayed)
{
    const QString outside = QDir(homePath()).filePath(u("elsewhere"));
    writeFile(outside + QStringLiteral("/keep.bin"), 10);
    ASSERT_TRUE(QDir().mkpath(paths::cacheDir()));
    // The cache folder itself is a link to a folder outside the cache directory. Emptying it by
    // path would delete keep.bin, so the whole clear has to be refused.
    ASSERT_TRUE(QFile::link(outside, cacheFolder("sticker_cache")));
    StoragePageState &s = open();
    s.clearStickerCache();
    ASSERT_TRUE(settled());
    EXPECT_EQ(notices.value(0), u("This cache's folder is not a private folder of the app, so nothing was deleted"));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.bin")));
    EXPECT_FALSE(s.busy());

    // The file cache deletes its own files only: a folder inside it stays, and is reported.
    notices.clear();
    ASSERT_TRUE(awaitTask(FileCacheService::instance().cacheManager(), 20'000).value_or(nullptr));
    // Fifteen bytes in two files go in. The clear removes f1 with its 10 bytes, and the 5 bytes in
    // the subfolder are what both the notice and the new figure report.
    writeFile(FileCacheService::fileCacheDirectory() + QStringLiteral("/sub/stray.bin"), 5);
    writeFile(FileCacheService::fileCacheDirectory() + QStringLiteral("/f1"), 10);
    s.clearFileCache();
    ASSERT_TRUE(settled());
    EXPECT_EQ(notices.value(0), u("Cache partly cleared: 5 B in 1 files could not be deleted"));
    EXPECT_EQ(s.fileCacheText(), u("5 B · 1 files"));
    EXPECT_FALSE(QFile::exists(FileCacheService::fileCacheDirectory() + QStringLiteral("/f1")));
}

TEST(CacheFolders, OnlyAnAbsolutePrivateFolderOrNoneYetMayBeEmptied)
{
    QTemporaryDir home;
    const QString real = home.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, home.filePath(QStringLiteral("link"))));
    QFile file(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No refusal means the folder may be emptied. A missing folder passes too, as a cache that has
    // not been written yet is no error.
    EXPECT_FALSE(cachefolders::refusalOf(real));
    EXPECT_FALSE(cachefolders::refusalOf(home.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(cachefolders::refusalOf(QString()));
    EXPECT_TRUE(cachefolders::refusalOf(QStringLiteral("  ")));
    // A relative path would be resolved against the process's working directory, so it is refused
    // whatever it points to.
    EXPECT_TRUE(cachefolders::refusalOf(QStringLiteral("relative/cache")));
    EXPECT_TRUE(cachefolders::refusalOf(home.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(cachefolders::refusalOf(home.filePath(QStringLiteral("file"))));
}

TEST_F(StoragePageTest, TheLimitDialogTakesWholeMebibytesOnly)
{
    StoragePageState &s = open();
    // The setting is kept in bytes and shown in units of 1048576: 524288000 / 1048576 = 500.
    EXPECT_EQ(s.cacheLimitText(), u("500 MB"));
    EXPECT_EQ(s.cacheLimitInput(), u("500"));
    QSignalSpy saved(&s, &StoragePageState::limitSaved);
    // 1048577 is one above the largest value allowed. 2e3 is refused although it stands for a
    // whole number, as only plain digits are taken.
    for (const char *refused : {"", "abc", "1.5", "-5", "1048577", "99999999", "2e3"}) {
        EXPECT_FALSE(s.saveCacheLimit(u(refused))) << refused;
        EXPECT_EQ(s.limitError(), u("Enter a whole number from 0 to 1048576"));
    }
    // Lets queued work run first, so a write started by a refused value would show in the next
    // check.
    processEvents();
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 524288000);

    // Spaces around the number are ignored; 200 * 1048576 = 209715200 bytes.
    EXPECT_TRUE(s.saveCacheLimit(u(" 200 ")));
    EXPECT_TRUE(s.limitError().isEmpty());
    // saveCacheLimit() answers at once whether the text was valid. The setting itself is written
    // later, and limitSaved marks the moment it can be read back.
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }, 20'000));
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 209715200);
    EXPECT_EQ(s.cacheLimitText(), u("200 MB"));
    EXPECT_TRUE(s.saveCacheLimit(u("1048576")));
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 2; }, 20'000));
    // The largest limit is 2^40 bytes, which does not fit in 32 bits, so the product is computed
    // in 64.
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 1048576LL * 1048576LL);
    // Zero switches the limit off. The row says so in words, while the input field goes on showing
    // the number.
    EXPECT_TRUE(s.saveCacheLimit(u("0")));
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 3; }, 20'000));
    EXPECT_EQ(s.cacheLimitText(), u("Unlimited"));
    EXPECT_EQ(s.cacheLimitInput(), u("0"));
}

TEST_F(StoragePageTest, TheRoomSheetListsBySizeAndClearsOneRoom)
{
    signIn();
    // The smallest room is saved first and the largest second, so the order G1, G42, U5 can only
    // come from sorting by size.
    saveMessages(u("U5"), {message(u("1"), 1000, u("hi"))});
    saveMessages(u("G1"), {message(u("2"), 2000, QString(3000, u'a')), message(u("3"), 3000, u("b"))});
    saveMessages(u("G42"), {message(u("4"), 4000, QString(500, u'c'))});
    ChatRoomSummary named;
    named.key = u("G1");
    named.name = u("Crew");
    named.type = ChatType::group;
    // Only G1 gets a name; the other rooms are left out of the chat list.
    ChatDataService::instance().replaceRoomList({named}, {});

    StoragePageState &s = open();
    // Watches the model through each change and aborts the test if its signals and rows disagree.
    QAbstractItemModelTester tester(s.rooms(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy requested(&s, &StoragePageState::roomSheetRequested);
    s.manageRoomMessages();
    // The sheet is asked for once the rooms are loaded, so the rows can be read right after the
    // signal.
    ASSERT_TRUE(waitUntil([&] { return requested.count() == 1; }, 20'000));
    ASSERT_EQ(s.rooms()->rowCount(), 3);
    EXPECT_EQ(s.rooms()->get(0).value(u("title")), u("Crew"));
    EXPECT_TRUE(s.rooms()->get(0).value(u("subtitle")).toString().startsWith(u("2 messages · ")));
    EXPECT_EQ(s.rooms()->get(1).value(u("title")), u("G42")) << "a room the chat list does not know";
    EXPECT_EQ(s.rooms()->get(2).value(u("key")), u("U5"));

    const qint64 before = s.databaseBytes();
    QSignalSpy closed(&s, &StoragePageState::roomSheetCloseRequested);
    s.clearRoomMessages(u("G1"));
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 20'000));
    // G1 held two of the four messages, which leaves one each in U5 and G42. The closing sheet is
    // the only answer to a success; no notice is shown.
    EXPECT_EQ(storedCount(), 2);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_GT(before, 0);
}

TEST_F(StoragePageTest, ExportThenImportTwiceGivesNoDuplicates)
{
    signIn();
    saveMessages(u("G1"), {message(u("1"), 1000, u("a")), message(u("2"), 2000, u("b"))});
    saveMessages(u("U5"), {message(u("3"), 3000, u("c"))});
    StoragePageState &s = open();

    backupDialogs->savePath = std::nullopt; // cancelled: nothing said
    ASSERT_TRUE(awaitVoid(s.runExport(), 20'000));
    EXPECT_TRUE(notices.isEmpty());

    const QString path = QDir(homePath()).filePath(u("backup.json"));
    backupDialogs->savePath = path;
    ASSERT_TRUE(awaitVoid(s.runExport(), 20'000));
    EXPECT_EQ(notices, QStringList{u("Local database exported")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    backupDialogs->openBytes = f.readAll();

    notices.clear();
    // With U5 gone two messages are left, so the first import has one to bring back and two that
    // are already there.
    ASSERT_TRUE(awaitVoid(store().deleteRoomMessages(u("U5")), 20'000));
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    // The notice counts the messages in the backup and not the new rows: the second import adds
    // nothing and still says 3.
    EXPECT_EQ(notices, (QStringList{u("Imported 3 messages"), u("Imported 3 messages")}));
    EXPECT_EQ(storedCount(), 3);
    EXPECT_TRUE(questions.isEmpty()) << "our own backup asks nothing";

    notices.clear();
    // Valid JSON of a foreign format is turned down with the general failure text, and without a
    // question.
    backupDialogs->openBytes = QByteArray(R"({"format":"something-else","messages":[]})");
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_EQ(notices, QStringList{u("Operation failed, please retry")});
}

TEST_F(StoragePageTest, ABackupOfAnotherAccountGoesInOnlyAfterAYes)
{
    signIn();
    StoragePageState &s = open();
    Json other = Json::object();
    other["format"] = "pellmar-message-backup";
    other["version"] = 1;
    // The account is given twice, here with a trailing slash and below without one. The question
    // shows this form of the address.
    other["serverConfig"] = Json{{"server", "https://other.example.org/"}, {"uid", 99}};
    other["server"] = "https://other.example.org";
    other["uid"] = 99;
    Json item = Json::object();
    item["roomId"] = "G7";
    item["messageKey"] = "m1";
    item["timestamp"] = 1000;
    // The payload is a real message turned into JSON, so the import can read it back once the user
    // agrees.
    item["payload"] = message(u("1"), 1000, u("from elsewhere")).toJson();
    other["messages"] = Json::array({item});
    backupDialogs->openBytes = QByteArray::fromStdString(other.dump());

    // A no is not a failure: the import ends without a notice and nothing is stored.
    answer = false;
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(u("https://other.example.org/")));
    EXPECT_TRUE(questions.first().contains(u("account 99")));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(storedCount(), 0);

    answer = true;
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_EQ(notices, QStringList{u("Imported 1 messages")});
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(StoragePageTest, SignedOutTheBackupRowsSayTheyFailedWithoutADialog)
{
    StoragePageState &s = open();
    // The path is set so that an export reaching the dialog would leave a file behind. The import
    // has no bytes set, so a dialog would have counted as cancelled and said nothing; the failure
    // text shows it stopped before that.
    backupDialogs->savePath = QDir(homePath()).filePath(u("never.json"));
    ASSERT_TRUE(awaitVoid(s.runExport(), 20'000));
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_EQ(notices, (QStringList{u("Operation failed, please retry"), u("Operation failed, please retry")}));
    EXPECT_FALSE(QFile::exists(*backupDialogs->savePath));
}

TEST_F(StoragePageTest, TheResetEmptiesTheStoreSaysSoAndAFailureFreesTheButtonToo)
{
    signIn();
    saveMessages(u("G1"), {message(u("1"), 1000, u("a")), message(u("2"), 2000, u("b"))});
    saveMessages(u("U5"), {message(u("3"), 3000, u("c"))});
    StoragePageState &s = open();
    QSignalSpy sheet(&s, &StoragePageState::resetSheetRequested);
    s.confirmResetLocalMessages();
    ASSERT_TRUE(waitUntil([&] { return sheet.count() == 1; }, 20'000));
    // The sheet is told the number of rooms, 2, then of messages, 3, and the size as shown on the
    // page. Asking for it deletes nothing yet; that is left to resetLocalMessages().
    EXPECT_EQ(sheet.first().at(0).toInt(), 2);
    EXPECT_EQ(sheet.first().at(1).toInt(), 3);
    EXPECT_EQ(sheet.first().at(2).toString(), s.databaseText());

    bool sawBusy = false;
    QObject::connect(&s, &StoragePageState::changed, &s, [&] { sawBusy = sawBusy || s.busy(); });
    s.resetLocalMessages();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(notices, QStringList{u("Local messages reset")});
    EXPECT_EQ(s.databaseText(), u("0 B"));
    EXPECT_EQ(storedCount(), 0);

    notices.clear();
    // Without a scope the store has nothing to reset, which makes the second attempt fail. Busy
    // has to drop on this path as well, or the page's buttons would stay off.
    store().clearScope();
    s.resetLocalMessages();
    ASSERT_TRUE(settled());
    EXPECT_EQ(notices, QStringList{u("Operation failed, please retry")});
    EXPECT_FALSE(s.busy());
}

TEST_F(StoragePageTest, OpenDatabaseFolderHandsOverTheFolderNeverTheFile)
{
    signIn();
    saveMessages(u("G1"), {message(u("1"), 1000, u("a"))});
    StoragePageState &s = open();
    ASSERT_TRUE(s.showDatabaseFolder());
    s.openDatabaseFolder();
    ASSERT_EQ(fileOpener->opened.size(), 1);
    // The expected path is the parent of the database file.
    EXPECT_EQ(fileOpener->opened.first(), QFileInfo(s.databasePath()).absolutePath());
    EXPECT_TRUE(QFileInfo(fileOpener->opened.first()).isDir());
}

TEST_F(StoragePageTest, APageClosedDuringAClearSaysNothing)
{
    writeFile(toolkitFolder() + QStringLiteral("/x.bin"), 10);
    StoragePageState &s = open();
    s.clearAllCaches();
    // The state is destroyed while its clear may still be running, and s must not be used from
    // here on. The fixture lives on, so a late notice would still land in its list.
    page.reset();
    // The clears run to their end without the page.
    ASSERT_TRUE(waitUntil([] { return !QFile::exists(toolkitFolder() + QStringLiteral("/x.bin")); }, 20'000));
    // Gives a notice that is still queued the chance to arrive before the list is checked.
    processEvents();
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(StoragePageTest, OnScreenTheResetNeedsAHoldAndTheButtonsWaitWhileItRuns)
{
    signIn();
    saveMessages(QStringLiteral("G1"), {message(QStringLiteral("1"), 1000, QStringLiteral("a"))});
    // No disk answer at all, so the page has to show its text in place of the usage block.
    disk.reset();
    StoragePageState &s = open();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPage(h, s)) << h.errors().toStdString();
    QQuickItem *unavailable = h.find(QStringLiteral("storageDiskUnavailable"));
    ASSERT_TRUE(unavailable && h.waitVisible(unavailable));
    EXPECT_EQ(unavailable->property("text").toString(), QStringLiteral("Disk info is not available on this platform"));
    EXPECT_FALSE(h.find(QStringLiteral("storageUsage"))->isVisible());
    EXPECT_EQ(h.find(QStringLiteral("storageFileCacheSubtitle"))->property("text").toString(), QStringLiteral("0 B"));
    EXPECT_TRUE(h.find(QStringLiteral("storageOpenFolder"))->isVisible());

    h.click(QStringLiteral("storageDatabaseAction"));
    QQuickItem *rooms = nullptr;
    // The item is looked up again on each try, because the sheet does not show it until it has
    // opened.
    ASSERT_TRUE(waitUntil([&] { return (rooms = h.findVisible(QStringLiteral("localMessagesRooms"))) != nullptr; }));
    EXPECT_EQ(rooms->property("text").toString(), QStringLiteral("Rooms: 1"));
    QQuickItem *hold = h.findVisible(QStringLiteral("localMessagesReset"));
    ASSERT_TRUE(hold && h.waitVisible(hold));
    // The sheet slides in as the style draws it: pressed before it stands, the hold would miss.
    QObject *sheet = h.root()->findChild<QObject *>(QStringLiteral("storageResetSheet"));
    ASSERT_NE(sheet, nullptr);
    // A position of 1.0 means the sheet is fully open; the centre point worked out below is good
    // only once it has stopped moving.
    ASSERT_TRUE(waitUntil([&] { return sheet->property("position").toDouble() == 1.0; }));
    ASSERT_TRUE(h.waitSettled());
    const QPoint centre = hold->mapToScene(QPointF(hold->width() / 2, hold->height() / 2)).toPoint();
    QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // 1400 is short of the hold the button asks for, and the 1500 below is enough.
    advance(1400);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
    processEvents();
    EXPECT_EQ(storedCount(), 1) << "released early: nothing happens";
    QTest::mousePress(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
    advance(1500);
    QTest::mouseRelease(&h.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // The reset may already be over when the wait first looks, so a notice counts as well. The
    // button is checked only if the page is still busy.
    ASSERT_TRUE(waitUntil([&] { return s.busy() || !notices.isEmpty(); }));
    if (s.busy()) {
        EXPECT_FALSE(h.find(QStringLiteral("storageClearAll"))->isEnabled());
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(notices, QStringList{QStringLiteral("Local messages reset")});
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(h.find(QStringLiteral("storageClearAll"))->isEnabled());
    EXPECT_EQ(h.find(QStringLiteral("storageDatabaseSubtitle"))->property("text").toString(), QStringLiteral("0 B"));
}

TEST_F(StoragePageTest, OnScreenTheLimitDialogRefusesAFractionAndClosesOnAWholeNumber)
{
    StoragePageState &s = open();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPage(h, s)) << h.errors().toStdString();
    QQuickItem *row = h.find(QStringLiteral("storageFileCache"));
    ASSERT_TRUE(row && h.waitVisible(row));
    // The row opens the sheet, its limit line the dialog.
    h.click(row);
    QQuickItem *limit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (limit = h.findVisible(QStringLiteral("storageCacheLimitRow"))) != nullptr; }));
    ASSERT_TRUE(h.waitSettled());
    h.click(limit);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = h.findVisible(QStringLiteral("cacheLimitField"))) != nullptr; }));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("500"));
    // The text is set directly and not typed, so the refusal has to come from the confirm step and
    // not from a filter on key presses.
    field->setProperty("text", QStringLiteral("1.5"));
    h.click(h.findVisible(QStringLiteral("cacheLimitConfirm")));
    QQuickItem *error = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (error = h.findVisible(QStringLiteral("cacheLimitError"))) != nullptr; }));
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("Enter a whole number from 0 to 1048576"));
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 524288000);

    field->setProperty("text", QStringLiteral("200"));
    h.click(h.findVisible(QStringLiteral("cacheLimitConfirm")));
    // The dialog stays open until the value is saved, so the setting can be read as soon as the
    // field is gone. The sheet beneath it closes as well.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("cacheLimitField")) == nullptr; }, 20'000));
    EXPECT_EQ(SettingsStore::instance().get(settings::fileCacheMaxSizeBytes), 209715200);
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("storageCacheLimitRow")) == nullptr; }));
}

TEST_F(StoragePageTest, CloudFilesPushesTheCloudStoragePage)
{
    StoragePageState &s = open();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadPage(h, s)) << h.errors().toStdString();
    QQuickItem *row = h.find(QStringLiteral("storageCloudFiles"));
    ASSERT_TRUE(row && h.waitVisible(row));
    EXPECT_EQ(h.find(QStringLiteral("storageCloudFilesSubtitle"))->property("text").toString(),
              QStringLiteral("Manage files uploaded to the server"));
    h.click(row);
    QObject *router = h.root()->property("router").value<QObject *>();
    ASSERT_TRUE(waitUntil([&] { return router->property("pushed").toString() == QLatin1String("/storage/cloud"); }));
}

TEST_F(StoragePageTest, TheBackupGoesThroughThePlatformFileSelector)
{
    auto channel = std::make_unique<ScriptedSelector>();
    ScriptedSelector *selector = channel.get();
    platform::PlatformRegistry::instance()
        .registrarForPlugin(QStringLiteral("FileSelectorPlugin"))
        .registerChannel(std::move(channel));
    signIn();
    saveMessages(QStringLiteral("G1"), {message(QStringLiteral("1"), 1000, QStringLiteral("a"))});
    StoragePageState &s = open();
    // One answer serves both dialogs: the export saves to this path and the import opens the same
    // file.
    selector->answer = QDir(homePath()).filePath(QStringLiteral("chosen.json"));
    ASSERT_TRUE(awaitVoid(s.runExport(), 20'000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Local database exported")});
    ASSERT_EQ(selector->asked.size(), 1);
    // The start of the suggested name is checked and the rest is left open.
    EXPECT_TRUE(selector->asked.first().suggestedName.startsWith(QStringLiteral("pellmar_messages_")));
    EXPECT_TRUE(QFile::exists(*selector->answer));

    notices.clear();
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Imported 1 messages")});
    // A file that is gone by the time it is read is a failure, not a crash.
    notices.clear();
    selector->answer = QDir(homePath()).filePath(QStringLiteral("missing.json"));
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Operation failed, please retry")});
    // Cancelled: nothing said.
    notices.clear();
    // An empty answer is the user closing the selector, which has to stay apart from the failure
    // above.
    selector->answer.reset();
    ASSERT_TRUE(awaitVoid(s.runImport(), 20'000));
    EXPECT_TRUE(notices.isEmpty());
}
