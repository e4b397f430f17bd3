// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard attachments through the real QClipboard on the test session's X display: copied
// files, pictures, text, and other programs as owners, one of them silent and one vanishing.
#include "services/transfer/ClipboardAttachments.h"
#include "AwaitTask.h"
#include "IntakeFixtures.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/PlatformRegistry.h"
#include "views/common/DisplaySession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>

// Puts content on the clipboard, reads it back through ClipboardAttachmentService and compares
// names, sizes and bytes. Content comes either from this process through the clipboard channel or
// from a helper process that startOwner launches and that can then be stopped or made to exit.
// Both routes end in read(), which waits for the service's coroutine. Failures show up as log
// entries, so the log is emptied before each test and counted afterwards. The file list parser is
// checked apart, by a table that needs no clipboard.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::test;

namespace {

// Before the application object exists: the xcb platform on the session's display.
const bool kOnDisplay = useTestDisplay("xcb", false);

// Encoded once and shared, so size and content can be compared exactly with what comes back.
const QByteArray kPngBytes = encodeImage(noise(6, 4), "PNG");

// Adds one for each recent entry that contains the text; a message holding it twice still counts
// once.
int logged(const QString &text)
{
    int n = 0;
    for (const LogEntry &e : Logger::instance().recent())
        n += e.message.contains(text);
    return n;
}

// Owns the helper process as a member, so a test that stops early at a failed ASSERT still has it
// ended by TearDown.
class ClipboardAttachmentsTest : public AppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kOnDisplay) << "needs the test session's X display (PM_TEST_DISPLAY)";
        AppTest::SetUp();
        ASSERT_TRUE(clip() && clip()->isAvailable());
        Logger::instance().clearRecent();
    }
    void TearDown() override
    {
        // The state check matters: without a running process processId() is 0, and kill() with 0
        // signals the caller's whole process group. The SIGCONT resumes a helper that a test left
        // stopped.
        if (owner.state() != QProcess::NotRunning) {
            ::kill(pid_t(owner.processId()), SIGCONT);
            owner.kill();
            // Waits for the process to be gone, so the QProcess is not destroyed while its program
            // runs and the helper no longer holds the clipboard.
            owner.waitForFinished(5000);
        }
        AppTest::TearDown();
    }
    static platform::ClipboardChannel *clip()
    {
        return platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    }
    // An empty list stands both for nothing usable on the clipboard and for no answer within 30
    // seconds; tests that expect emptiness can look at the log to tell more.
    static QList<ClipboardAttachment> read()
    {
        return awaitTask(ClipboardAttachmentService::instance().readFiles(), 30'000)
            .value_or(QList<ClipboardAttachment>{});
    }
    // The file is closed, and so flushed, when f goes out of scope, before the caller can use the
    // returned path.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = homePath() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Each address ends in CRLF as the text/uri-list format asks, and toEncoded() escapes
    // characters such as spaces.
    static QByteArray uriList(const QStringList &paths)
    {
        QByteArray out;
        for (const QString &p : paths)
            out += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
        return out;
    }
    /// Another program takes the clipboard with these formats; true once this one sees them.
    bool startOwner(const QString &mode, const QList<platform::MimePart> &parts)
    {
        QStringList args{mode};
        // Each part is passed as type=path, its data going through a file rather than the command
        // line. The mode is already in args, so the first part is written to offer-1 and the
        // second to offer-2.
        for (const platform::MimePart &part : parts)
            args << part.mimeType + u'=' + file(QStringLiteral("offer-") + QString::number(args.size()), part.data);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        owner.setProcessEnvironment(env);
        // The formats can be read before the display tells of the new owner: that late notice
        // would give an owner found silent meanwhile a fresh hearing, so it is waited for too.
        int notices = 0;
        // Connected before the program starts, so its notice cannot slip by uncounted.
        const QMetaObject::Connection noticing = QObject::connect(clip(), &platform::ClipboardChannel::changed,
                                                                  [&notices] { ++notices; });
        owner.start(QStringLiteral(PM_CLIPBOARD_OWNER), args);
        // Three waits in a row: the process runs, it has printed a line, and this side has both
        // been notified and sees the first format. The list of parts must therefore not be empty.
        const bool started = owner.waitForStarted(10'000) && waitUntil([&] { return owner.canReadLine(); }, 20'000)
            && waitUntil([&] { return notices > 0 && clip()->formats().contains(parts.first().mimeType); }, 20'000);
        // The lambda refers to the local counter, so the connection must not outlive this call;
        // there is no return between connecting and here.
        QObject::disconnect(noticing);
        return started;
    }
    QProcess owner;
};

// The content decides the extension: screenshot holds PNG bytes and becomes screenshot.png,
// pic.jpeg holds the same bytes and becomes pic.png. The bytes of report.pdf are no picture, and
// its name stays.
TEST_F(ClipboardAttachmentsTest, CopiedFilesKeepTheirNamesAndSizesAndGetAFittingExtension)
{
    const QString report = file(QStringLiteral("report.pdf"), QByteArray(3000, 'p'));
    const QString shot = file(QStringLiteral("screenshot"), kPngBytes);
    const QString wrong = file(QStringLiteral("pic.jpeg"), kPngBytes);
    // The plain text beside the list must not add a fourth attachment.
    ASSERT_TRUE(clip()->setParts({{QStringLiteral("text/uri-list"), uriList({report, shot, wrong})},
                                  {QStringLiteral("text/plain"), report.toUtf8()}}));
    const QList<ClipboardAttachment> files = read();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0], (ClipboardAttachment{"report.pdf", 3000, {}, report}));
    EXPECT_EQ(files[1].name, "screenshot.png");
    EXPECT_EQ(files[1].size, kPngBytes.size());
    EXPECT_TRUE(files[1].bytes.isEmpty()); // read when it is sent, after its size was checked
    EXPECT_EQ(files[2].name, "pic.png");

    // The file manager's own list says the same.
    ASSERT_TRUE(clip()->setParts(
        {{QStringLiteral("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(report).toEncoded()}}));
    ASSERT_EQ(read().size(), 1);
}

// A list without a usable file does not end the paste: the other formats on offer are tried next,
// and the deleted copied.png is replaced by the picture bytes offered with it.
TEST_F(ClipboardAttachmentsTest, OnlyRegularFilesAreTakenAndADeletedOneFallsBackToTheOtherFormats)
{
    const QString fifo = homePath() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(clip()->setParts({{QStringLiteral("text/uri-list"), uriList({fifo, homePath()})}}));
    EXPECT_TRUE(read().isEmpty());
    // One entry for the FIFO and one for the folder.
    EXPECT_EQ(logged(QStringLiteral("ClipboardAttachmentService: failed to read file")), 2);

    const QString gone = file(QStringLiteral("copied.png"), kPngBytes);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(clip()->setParts(
        {{QStringLiteral("text/uri-list"), uriList({gone})}, {QStringLiteral("image/png"), kPngBytes}}));
    const QList<ClipboardAttachment> files = read();
    ASSERT_EQ(files.size(), 1);
    // Taken from the picture format, the attachment carries its bytes and an empty path, the
    // reverse of a copied file.
    EXPECT_EQ(files[0], (ClipboardAttachment{"clipboard_file.png", kPngBytes.size(), kPngBytes, {}}));
}

TEST_F(ClipboardAttachmentsTest, APictureGivesOneAttachmentAndTextGivesNone)
{
    // Qt offers a copied image in many formats: one picture is still one file.
    QImage picture = noise(8, 6);
    ASSERT_TRUE(clip()->setImage(picture));
    QList<ClipboardAttachment> files = read();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name, "clipboard_file.png");
    // Compared by decoded size, since the picture was set as an image and the bytes are an
    // encoding made on the way.
    EXPECT_EQ(decodeImage(files[0].bytes).size(), QSize(8, 6));

    struct Row {
        const char *what;
        QList<platform::MimePart> parts;
        QStringList names;
    };
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // Known picture formats come before text. An unknown one counts only when no text stands
    // beside it, and then has no extension. GIF is chosen although the bitmap is offered first, so
    // the order of the offer does not decide. Text becomes a file when it is an SVG document.
    const QList<Row> rows{
        {"plain text", {{"text/plain", "just words"}}, {}},
        {"blank text", {{"text/plain", "   "}}, {}},
        {"an SVG document as text", {{"text/plain", svg}}, {"clipboard_file.svg"}},
        {"a picture with text", {{"image/png", kPngBytes}, {"text/plain", "caption"}}, {"clipboard_file.png"}},
        {"an unknown picture with text", {{"image/tiff", "II*\0 tiff"}, {"text/plain", "caption"}}, {}},
        {"an unknown picture alone", {{"image/tiff", "II*\0 tiff"}}, {"clipboard_file"}},
        {"the first picture format wins",
         {{"image/bmp", "BM bitmap"}, {"image/gif", "GIF89a"}},
         {"clipboard_file.gif"}},
        {"an empty picture is skipped",
         {{"image/png", ""}, {"image/jpeg", "\xff\xd8\xff jpeg"}},
         {"clipboard_file.jpg"}},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(clip()->setParts(row.parts)) << row.what;
        QStringList names;
        for (const ClipboardAttachment &a : read())
            names << a.name;
        EXPECT_EQ(names, row.names) << row.what;
    }
}

// Here the bytes have to come from another process on request, not from data this program set
// itself.
TEST_F(ClipboardAttachmentsTest, AnotherProgramsPictureIsRead)
{
    ASSERT_TRUE(startOwner(QStringLiteral("serve"), {{QStringLiteral("image/png"), kPngBytes}}));
    const QList<ClipboardAttachment> files = read();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].bytes, kPngBytes);
    EXPECT_EQ(files[0].name, "clipboard_file.png");
}

// Two formats are offered and one timeout is logged, so after the first silence the second format
// is not waited for. The owner stays marked as silent for later reads too.
TEST_F(ClipboardAttachmentsTest, ASilentOwnerCostsOneWaitNotOnePerPaste)
{
    ASSERT_TRUE(
        startOwner(QStringLiteral("serve"),
                   {{QStringLiteral("image/png"), kPngBytes}, {QStringLiteral("image/jpeg"), "\xff\xd8\xff jpeg"}}));
    // SIGSTOP cannot be caught: the helper stays alive and keeps the clipboard, yet answers
    // nothing.
    ASSERT_EQ(::kill(pid_t(owner.processId()), SIGSTOP), 0);
    EXPECT_TRUE(read().isEmpty());
    EXPECT_EQ(logged(QStringLiteral("did not answer within 5000 ms")), 1);

    QElapsedTimer second;
    second.start();
    EXPECT_TRUE(read().isEmpty());
    EXPECT_FALSE(clip()->text().has_value());
    // Covers a whole paste and a text read together; one more full wait in either would exceed
    // half the limit.
    EXPECT_LT(second.elapsed(), platform::ClipboardChannel::kRequestLimitMs / 2);
}

// The owner exits when it is asked for the data, so the format was listed but its content never
// arrives. That must end as an empty result with a log entry, not as an attachment without bytes.
TEST_F(ClipboardAttachmentsTest, AnOwnerThatVanishesMidPasteGivesNothingAndSaysSo)
{
    ASSERT_TRUE(startOwner(QStringLiteral("exit-on-request"), {{QStringLiteral("image/png"), kPngBytes}}));
    EXPECT_TRUE(read().isEmpty());
    EXPECT_GE(logged(QStringLiteral("ClipboardAttachmentService: readAll failed for image/png")), 1);
    ASSERT_TRUE(owner.waitForFinished(10'000));
    // Once the clipboard has no owner, a paste finds it empty at once.
    ASSERT_TRUE(waitUntil([] { return clip()->formats().isEmpty(); }, 20'000));
    EXPECT_TRUE(read().isEmpty());
}

// Relies on localPathsOf being callable without a clipboard, so it runs outside the fixture.
TEST(ClipboardFileLists, LocalPathsAreReadFromBothListForms)
{
    struct Row {
        QString mimeType;
        QByteArray data;
        QStringList paths;
    };
    // Escapes are decoded, lines starting with # are skipped, and a host is accepted when empty or
    // localhost. In the file manager's form the first line is the verb, copy or cut, so a lone
    // address without one gives no path.
    const QList<Row> rows{
        {"text/uri-list", "file:///tmp/a%20b.png\r\n# comment\r\nfile:///tmp/c\r\n", {"/tmp/a b.png", "/tmp/c"}},
        {"text/uri-list", "https://example.com/x.png\r\nfile://otherhost/tmp/x\r\n", {}},
        {"text/uri-list", "file://localhost/tmp/x", {"/tmp/x"}},
        {"x-special/gnome-copied-files", "copy\nfile:///tmp/a\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}},
        {"x-special/gnome-copied-files", "cut\nfile:///tmp/a", {"/tmp/a"}},
        {"x-special/gnome-copied-files", "file:///tmp/a", {}},
        {"text/uri-list", "", {}},
        // A relative address names no place: read as it stands it would be a file of whatever folder
        // the program runs in.
        {"text/uri-list", "file:a.txt\r\nfile:../etc/x\r\nfile:///tmp/d\r\n", {"/tmp/d"}},
        {"text/uri-list", "file::////x", {}}, // ":" starts a resource path, no file of the machine
    };
    for (const Row &row : rows)
        EXPECT_EQ(ClipboardAttachmentService::localPathsOf(row.mimeType, row.data), row.paths) << row.data.constData();
}

} // namespace
