// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads against the fake server: the save dialog, files streamed to a private part file and
// named only when whole, failures that leave nothing behind, and cancelling.
#include "TransferFixture.h"

#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/IpOverride.h"

#include <QDirIterator>
#include <QTcpServer>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

using namespace pm;
using namespace pm::test;

namespace {

/// The save dialog, answering what the test set; it notes what it was asked.
class ScriptedSaveDialog final : public platform::FileSelectorChannel {
public:
    // Takes the channel name of the file selector, under which the app looks for its dialogs.
    ScriptedSaveDialog() : FileSelectorChannel(platform::names::kFileSelector) {}
    // The three kinds of dialog that downloads do not use answer as if the user had cancelled.
    QCoro::Task<std::optional<QString>> openFile(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QStringList>> openFiles(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> directoryPath(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> savePath(platform::FileDialogOptions options) override
    {
        // Noted before answering, so a cancelled dialog is recorded too.
        asked.append(options);
        co_return std::optional<QString>(answer);
    }
    // Read at the moment the dialog is asked, so a test sets it before starting the download.
    // Without a value the dialog counts as cancelled.
    std::optional<QString> answer;
    QList<platform::FileDialogOptions> asked;
};

class DownloadTest : public TransferTest {
protected:
    void SetUp() override
    {
        // Registered before the runner's plug-ins, so it is the one the app finds.
        auto dialog = std::make_unique<ScriptedSaveDialog>();
        // The plain pointer has to be taken before the move below hands the dialog over to the
        // registry; the tests use it to script the answers.
        saveDialog = dialog.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("TestSaveDialog"))
            .registerChannel(std::move(dialog));
        // The base set-up must follow the registration and precede the use of homePath() and the
        // server.
        TransferTest::SetUp();
        folder = QDir(homePath()).filePath(QStringLiteral("saved"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Only builds the address. A hash that was never put, such as "nope", gives a file the server
    // does not have.
    QString url(const QString &hash) const { return server->httpUrl() + QStringLiteral("/file/get_file/") + hash; }
    // Makes the server hold the bytes under the hash and returns their address. A test that wants
    // a second file passes another hash.
    QString put(const QByteArray &bytes, const QString &hash = QStringLiteral("f1"))
    {
        fake::putFile(*server, hash, {.data = bytes, .name = QStringLiteral("file.bin")});
        return url(hash);
    }
    // Gives the saved path, empty on failure, and the id of the task, which is set in both cases.
    std::pair<std::optional<QString>, QString> download(const QString &from, const QString &to, int deadlineMs = 30'000)
    {
        return await(
            FileService::instance().downloadFile(QStringLiteral("file.bin"), to, FileTaskManager::instance(), from),
            deadlineMs);
    }
    /// Every file in the folder, part files included.
    [[nodiscard]] QStringList filesIn(const QString &dir) const
    {
        // A part file starts with a dot, so without the Hidden filter the checks for leftovers
        // would pass while one is still there.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // A file that cannot be opened reads as empty, so it is compared only with content that is not
    // empty.
    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Not owned here; the channel was handed to the registry in SetUp.
    ScriptedSaveDialog *saveDialog = nullptr;
    QString folder;
};

} // namespace

TEST_F(DownloadTest, ACancelledDialogMakesNoRequest)
{
    // The file does exist on the server, so the count of zero below shows that the dialog comes
    // before any request, not that the address was wrong.
    const QString from = put("data");
    saveDialog->answer.reset();
    const FileDownloadResult result = await(FileService::instance().downloadToChosenLocation(
        from, QStringLiteral("a/b:c?.txt"), &FileTaskManager::instance()));
    EXPECT_EQ(result.status, FileDownloadStatus::cancelled);
    // A task manager was passed, yet no task is made until a place has been chosen.
    EXPECT_FALSE(result.taskId);
    EXPECT_EQ(server->count(QStringLiteral("/file/get_file/f1")), 0);
    EXPECT_TRUE(FileTaskManager::instance().tasks().isEmpty());
    ASSERT_EQ(saveDialog->asked.size(), 1);
    // The slash, the colon and the question mark each become an underscore, and the rest of the
    // name stays.
    EXPECT_EQ(saveDialog->asked[0].suggestedName, QStringLiteral("a_b_c_.txt"));

    // A name that stays nothing is proposed as "download"; the task keeps the caller's name.
    saveDialog->answer = QDir(folder).filePath("x.txt");
    const FileDownloadResult saved = await(
        FileService::instance().downloadToChosenLocation(from, QStringLiteral(" .. "), &FileTaskManager::instance()));
    EXPECT_EQ(saveDialog->asked[1].suggestedName, QStringLiteral("download"));
    EXPECT_EQ(saved.status, FileDownloadStatus::succeeded);
    EXPECT_EQ(saved.savedPath, saveDialog->answer);
    EXPECT_EQ(saved.taskId, lastTask().id);
    EXPECT_EQ(lastTask().fileName, QStringLiteral(" .. "));
    EXPECT_EQ(contentOf(*saveDialog->answer), QByteArray("data"));
}

TEST_F(DownloadTest, ATrackedDownloadStreamsToDiskAndCompletes)
{
    // Large enough to arrive in many pieces, which the progress check below needs.
    const QByteArray bytes = pattern(12 * 1024 * 1024);
    const QString from = put(bytes);
    const QString target = QDir(folder).filePath("big.bin");
    QList<qint64> seen;
    // Collects the byte count only while the last task is transferring, so the final report of the
    // completed task cannot stand in for real progress.
    QObject::connect(&FileTaskManager::instance(), &FileTaskManager::tasksChanged, [&](const QList<FileTask> &tasks) {
        if (!tasks.isEmpty() && tasks.last().status == FileTaskStatus::transferring)
            seen.append(tasks.last().transferredBytes);
    });
    const auto [saved, taskId] = download(from, target);
    EXPECT_EQ(saved, target);
    EXPECT_EQ(contentOf(target), bytes);
    // The part file has become the target and is not left beside it.
    EXPECT_EQ(filesIn(folder), QStringList{"big.bin"});
    const FileTask &task = lastTask();
    EXPECT_EQ(task.id, taskId);
    EXPECT_EQ(task.type, FileTaskType::download);
    EXPECT_EQ(task.status, FileTaskStatus::completed);
    EXPECT_EQ(task.transferredBytes, bytes.size());
    // The total is unknown and held as -1, so there is no progress fraction to report, even after
    // completion.
    EXPECT_EQ(task.totalBytes, -1);
    EXPECT_FALSE(task.progress());
    EXPECT_EQ(task.localPath, target);
    EXPECT_GT(seen.size(), 4) << "the bytes were not reported as they came";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // A file already there is replaced whole.
    const QByteArray other = pattern(3000, 9);
    // 3000 bytes over 12 MiB: writing into the old file without shortening it would leave its
    // tail, and the comparison below would fail.
    EXPECT_EQ(download(put(other, "f2"), target).first, target);
    EXPECT_EQ(contentOf(target), other);
}

TEST_F(DownloadTest, FailuresLeaveNoFileBehind)
{
    const QString from = put(pattern(100'000));
    // An ordinary file where a case below expects a folder. It lies in the checked folder itself,
    // so the listing after each case must show this file and nothing else.
    QFile blocker(QDir(folder).filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char *name;
        QString url;
        QString target;
        QString error;
    };
    // The error is only a prefix, because the rest may hold a path or a system text. A folder that
    // is missing is not created by the download; it fails just like one that cannot be a folder.
    const Case cases[] = {
        {"missing file", url("nope"), QDir(folder).filePath("a.bin"), "http_404"},
        {"folder that is a file", from, QDir(folder).filePath("not-a-folder/a.bin"), "cannot write to "},
        {"folder that is not there", from, QDir(folder).filePath("gone/a.bin"), "cannot write to "},
        {"server not there", "http://127.0.0.1:1/file/get_file/f1", QDir(folder).filePath("b.bin"), ""},
    };
    for (const Case &c : cases) {
        const auto [saved, taskId] = download(c.url, c.target);
        EXPECT_FALSE(saved) << c.name;
        // The id comes back even though nothing was saved, so the caller can still find the failed
        // task.
        EXPECT_EQ(lastTask().id, taskId) << c.name;
        EXPECT_EQ(lastTask().status, FileTaskStatus::failed) << c.name;
        ASSERT_TRUE(lastTask().error) << c.name;
        EXPECT_TRUE(lastTask().error->startsWith(c.error)) << c.name << ": " << lastTask().error->toStdString();
        // The prefix check is only as strong as the prefix given, so an error that is set but has
        // no text is refused separately.
        EXPECT_FALSE(lastTask().error->isEmpty()) << c.name;
        EXPECT_EQ(filesIn(folder), QStringList{"not-a-folder"}) << c.name;
    }
}

TEST_F(DownloadTest, DownloadsFollowTheAddressOverrideOfTheMoment)
{
    // A host only the override reaches; each change of the override reaches the next download.
    put(QByteArray("through the override"));
    // The name goes with the server's real port. The first step's override has no port, and its
    // download still arrives, so the port of the address is kept then.
    const QString from = QStringLiteral("http://files.pellmar.test:%1/file/get_file/f1").arg(server->httpPort());
    const QString target = QDir(folder).filePath("o.bin");
    // Listening on port 0 lets the system pick a free one; once closed, nothing answers there and
    // a connection to it fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    auto &overrides = IpOverrideStore::instance();
    overrides.setDomains({QStringLiteral("pellmar.test")});
    overrides.setMode(IpOverrideMode::Mixed);
    struct Step {
        std::optional<int> port;
        bool arrives;
    };
    // The failing step stands between two that arrive. If the earlier override or an open
    // connection were used again, the second download would get through.
    for (const Step step : {Step{std::nullopt, true}, Step{closedPort, false}, Step{server->httpPort(), true}}) {
        SCOPED_TRACE(step.port.value_or(0));
        overrides.saveEntries({{QStringLiteral("127.0.0.1"), step.port}});
        // The server's count keeps growing over the steps, so only the difference tells whether
        // this download reached it.
        const int before = server->count(QStringLiteral("/file/get_file/f1"));
        EXPECT_EQ(download(from, target).first.has_value(), step.arrives);
        EXPECT_EQ(server->count(QStringLiteral("/file/get_file/f1")) - before, step.arrives ? 1 : 0);
        if (step.arrives) {
            // The override changes where the connection goes, not what is asked for: the server
            // still sees the name and port of the address.
            EXPECT_EQ(server->requests().last().request.header("Host"),
                      QStringLiteral("files.pellmar.test:%1").arg(server->httpPort()).toLatin1());
        }
    }
    EXPECT_EQ(contentOf(target), QByteArray("through the override"));
}

TEST_F(DownloadTest, CutDownloadsFailAndTheRetryIsWhole)
{
    const QByteArray bytes = pattern(1024 * 1024, 5);
    const QString from = put(bytes);
    const QString target = QDir(folder).filePath("cut.bin");
    // A fixed seed, so the same hundred cuts are tried on each run.
    QRandomGenerator random(26);
    for (int i = 0; i < 100; ++i) {
        // Every request of this download is cut there, also one Qt sends again by itself.
        const qint64 at = qint64(random.bounded(quint32(bytes.size())));
        // The cut lies between 0 and one byte short of the end, so no round can deliver the whole
        // file. Zero is the case where no byte of the body arrives.
        fake::setDownloadFault(*server, fake::DownloadFault{.dropAfter = at});
        const auto [saved, taskId] = download(from, target);
        // Ends the test at the first bad round; the files it left would only blur the rounds after
        // it.
        ASSERT_FALSE(saved) << "cut " << i << " at " << at << " ended as complete";
        ASSERT_EQ(lastTask().status, FileTaskStatus::failed);
        ASSERT_TRUE(filesIn(folder).isEmpty()) << "cut " << i << ": " << filesIn(folder).join(',').toStdString();
    }
    // The fault stays set until it is taken away. The retry uses the same target, so it also shows
    // that a hundred failures left nothing in its way.
    fake::setDownloadFault(*server, std::nullopt);
    EXPECT_EQ(download(from, target).first, target);
    EXPECT_EQ(contentOf(target), bytes);
}

TEST_F(DownloadTest, WhileItRunsOnlyAPrivatePartFileExistsAndACancelRemovesIt)
{
    const QString from = put(pattern(4 * 1024 * 1024));
    // The server sends 1 MiB of the 4 and then goes silent, which holds the download open while
    // the folder is looked at.
    fake::setDownloadFault(*server, fake::DownloadFault{.stallAfter = 1024 * 1024});
    const QString target = QDir(folder).filePath("held.bin");
    std::optional<std::pair<std::optional<QString>, QString>> result;
    // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
    // variable that outlives the run. Called as a temporary, it would be gone while the download
    // is still waiting.
    auto runFn = [&]() -> QCoro::Task<void> {
        result = co_await FileService::instance().downloadFile("held.bin", target, FileTaskManager::instance(), from);
    };
    auto running = runFn();
    // Waits for the exact count, so all the bytes that will come have been written and the state
    // below no longer changes.
    ASSERT_TRUE(waitUntil([&] { return lastTask().transferredBytes == 1024 * 1024; }, 20'000));
    const QStringList during = filesIn(folder);
    ASSERT_EQ(during.size(), 1);
    // The part file lies in the target's own folder, hidden by its leading dot, and nothing
    // carries the target's name yet.
    EXPECT_TRUE(during[0].startsWith(".held.bin.") && during[0].endsWith(".part")) << during[0].toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(during[0])).constData(), &info), 0);
    // Readable and writable for the owner alone. The mask takes off the file type bits that
    // st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only asks for the end. The coroutine finishes later, so the result is waited for before the
    // folder is checked.
    EXPECT_TRUE(FileService::instance().cancel(lastTask().id));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->first);
    // There is no status of its own for cancelling: the task counts as failed, and only the error
    // text tells the two apart. The bytes already received stay on the task.
    EXPECT_EQ(lastTask().status, FileTaskStatus::failed);
    EXPECT_EQ(lastTask().error, FileService::kCancelledError);
    EXPECT_EQ(lastTask().transferredBytes, 1024 * 1024);
    EXPECT_TRUE(filesIn(folder).isEmpty());
}

TEST_F(DownloadTest, AStalledServerTimesOutAfterTheIdleLimit)
{
    const QString from = put(pattern(1024 * 1024));
    fake::setDownloadFault(*server, fake::DownloadFault{.stallAfter = 1000});
    const QString target = QDir(folder).filePath("stall.bin");
    std::optional<std::pair<std::optional<QString>, QString>> result;
    auto runFn = [&]() -> QCoro::Task<void> {
        result = co_await FileService::instance().downloadFile("stall.bin", target, FileTaskManager::instance(), from);
    };
    auto running = runFn();
    // The bytes must have arrived before the clock is moved, because the idle limit runs from the
    // last of them.
    ASSERT_TRUE(waitUntil([&] { return lastTask().transferredBytes == 1000; }, 20'000));
    // One millisecond short of the limit nothing may happen yet; the single one added after it
    // must end the download. Together they fix the limit exactly.
    advance(FileService::kDownloadIdleTimeoutMs - 1);
    EXPECT_FALSE(result);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->first);
    EXPECT_TRUE(lastTask().error->startsWith(QStringLiteral("request timed out"))) << lastTask().error->toStdString();
    EXPECT_TRUE(filesIn(folder).isEmpty());
}

TEST_F(DownloadTest, APlainDownloadWritesTheBodyOrFails)
{
    saveDialog->answer = QDir(folder).filePath("plain.bin");
    // Without a task manager the same call downloads plainly: there is no id in the result and no
    // task in the list.
    const FileDownloadResult ok = await(
        FileService::instance().downloadToChosenLocation(put("plain body"), QStringLiteral("plain.bin")));
    EXPECT_EQ(ok.status, FileDownloadStatus::succeeded);
    EXPECT_FALSE(ok.taskId);
    EXPECT_EQ(contentOf(*saveDialog->answer), QByteArray("plain body"));
    EXPECT_TRUE(FileTaskManager::instance().tasks().isEmpty());

    const FileDownloadResult missing = await(
        FileService::instance().downloadToChosenLocation(url("nope"), QStringLiteral("plain.bin")));
    // An error status from the server is returned as a failed result, while a place that cannot be
    // written, below, is thrown. Callers have to deal with both.
    EXPECT_EQ(missing.status, FileDownloadStatus::failed);

    // A place that cannot be written: the failure reaches the caller and nothing is left.
    saveDialog->answer = QDir(folder).filePath("gone/plain.bin");
    EXPECT_THROW((void)await(FileService::instance().downloadToChosenLocation(put("x"), "plain.bin")),
                 std::runtime_error);
    // The file listed is the one from the first download of this test; the failed write added
    // nothing.
    EXPECT_EQ(filesIn(folder), QStringList{"plain.bin"});

    // Bytes still arriving do not stretch the 120 s.
    fake::setDownloadFault(*server, fake::DownloadFault{.stallAfter = 10});
    // Earlier downloads in this test already fetched f1, so the new request is recognised by the
    // count going up by one.
    const int gets = server->count(QStringLiteral("/file/get_file/f1"));
    bool threw = false;
    bool done = false;
    auto runFn = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await FileService::instance().downloadToChosenLocation(put(pattern(1000)), "p.bin");
        } catch (const NetworkFailure &e) {
            // Only a timeout sets the flag. The dialog still answers with the folder that is not
            // there, so this also shows that the limit ends the request before any writing is
            // tried.
            threw = e.kind() == NetworkFailure::Kind::Timeout;
        }
        // Set after a normal end as well as after the caught failure, so that an early end of
        // either kind is noticed one millisecond before the limit.
        done = true;
    };
    auto running = runFn();
    // The first bytes must be in before the fake time moves, or the connection limit ends it.
    ASSERT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/file/get_file/f1")) == gets + 1; }));
    // The condition never holds, so this simply lets events run for 1.5 s of real time.
    waitUntil([] { return false; }, 1'500);
    advance(FileService::kPlainDownloadTimeoutMs - 1);
    EXPECT_FALSE(done);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(threw);
}

TEST_F(DownloadTest, AFullDiskFailsTheTaskAndLeavesNoFile)
{
    // Four times the limit set below, so the write fails partway, after a good part has reached
    // the disk.
    const QString from = put(pattern(2 * 1024 * 1024));
    // Writes stop at a file-size limit, as on a full disk. Only the soft limit moves, so it can be
    // lifted again; the write fails with EFBIG instead of the signal ending the process.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit and the signal handler belong to the whole process and would spoil later tests.
    // The destructor also runs when an ASSERT leaves the test early. The limit goes back first, so
    // the signal is still ignored for as long as writes can hit it.
    struct Restore {
        rlimit limit;
        void (*handler)(int);
        ~Restore()
        {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{before, previousHandler};
    // The soft limit may not exceed the hard one, so the smaller of the two is taken. The hard
    // limit is passed on unchanged, because an ordinary process could not raise it again.
    const rlimit limit{std::min<rlim_t>(512 * 1024, before.rlim_max), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const QString target = QDir(folder).filePath("full.bin");
    const auto [saved, taskId] = download(from, target);
    EXPECT_FALSE(saved);
    EXPECT_EQ(lastTask().status, FileTaskStatus::failed);
    ASSERT_TRUE(lastTask().error);
    // The error names the target file, not the hidden part file that was really being written.
    EXPECT_TRUE(lastTask().error->startsWith(QStringLiteral("cannot write full.bin")))
        << lastTask().error->toStdString();
    // Both names are covered: no target was made, and the half-written part file is gone.
    EXPECT_TRUE(filesIn(folder).isEmpty());
}
