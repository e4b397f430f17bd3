// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud storage page against the fake server's per-owner files: the quota header, the list,
// delete and release after confirmation only, the upload with its limit, and malformed replies.
#include "QmlHarness.h"
#include "SocketFixture.h"
#include "TestLog.h"
#include "core/JsonType.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/StorageEndpoints.h"
#include "endpoints/UploadEndpoints.h"
#include "endpoints/UserFileEndpoints.h"
#include "models/DateTimeFormat.h"
#include "screens/storage/StorageState.h"
#include "services/api/StorageApi.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

namespace pm::test {
namespace {

TEST(StorageRecordsTest, TheQuotaHeaderReadsLeniently)
{
    // One reply and what the header makes of it. An info of nullopt stands for a reply that held
    // no object.
    struct Case {
        const char *what;
        std::optional<Json> info;
        const char *percent;
        bool bar;
        // The share the bar is filled to, held between 0 and 1, while the text keeps the true
        // figure: 1500 of 1000 reads "150.0%" with a bar at 1.0.
        double value;
        bool nearlyFull;
    };
    // The edges matter here. Exactly 90 % is not yet nearly full. A quota of 1000.9 is cut to
    // 1000, so "250" gives exactly 0.25 and not 0.2498. A quota of 0 shows "0.0%" and one of -1
    // shows "--", both without a bar.
    const Case cases[] = {
        {"no object", std::nullopt, "--", false, 0, false},
        {"unlimited", Json{{"used", 5}, {"quota", -1}}, "--", false, 0, false},
        {"95 %", Json{{"used", 950}, {"quota", 1000}}, "95.0%", true, 0.95, true},
        {"90 % is not past it", Json{{"used", 900}, {"quota", 1000}}, "90.0%", true, 0.9, false},
        {"over the quota", Json{{"used", 1500}, {"quota", 1000}}, "150.0%", true, 1.0, true},
        {"numbers as text and floats cut", Json{{"used", "250"}, {"quota", 1000.9}}, "25.0%", true, 0.25, false},
        {"wrong types", Json{{"used", Json::array()}, {"quota", true}}, "--", false, 0, false},
        {"a zero quota", Json{{"used", 3}, {"quota", 0}}, "0.0%", false, 0, false},
    };
    for (const Case &c : cases) {
        const StorageQuota q = StorageQuota::of(c.info);
        EXPECT_EQ(q.percentText(), QString::fromLatin1(c.percent)) << c.what;
        EXPECT_EQ(q.showsBar(), c.bar) << c.what;
        EXPECT_DOUBLE_EQ(std::clamp(q.ratio(), 0.0, 1.0), c.value) << c.what;
        EXPECT_EQ(q.nearlyFull(), c.nearlyFull) << c.what;
    }
}

TEST(StorageRecordsTest, FileRowsReadLenientlyAndRepeatedHashesStayApart)
{
    // The first entry has a size as text and a fractional count, the second has the same hash with
    // a blank name and unusable values, and the third is no object. A bad entry still becomes a
    // row, so the list keeps its length.
    const Json files = Json::array({
        Json{{"hash", "a"},
             {"file_name", "a.png"},
             {"size", "2048"},
             {"ref_count", 2.7},
             {"upload_time", 1'767'225'600},
             {"has_thumb", true}},
        Json{{"hash", "a"}, {"file_name", "  "}, {"size", Json::object()}, {"upload_time", "soon"}},
        Json("not an object"),
    });
    const QList<StorageFileRow> rows = storageRowsOf(files);
    ASSERT_EQ(rows.size(), 3);
    // The size 2048 reads as 2.0 KB and the count 2.7 is cut to 2. The date comes from the shared
    // formatter, so this line does not fix its wording.
    EXPECT_EQ(rows[0].subtitle(), QStringLiteral("2.0 KB  •  Ref: 2  •  ") + formatEpochSeconds(1'767'225'600.0));
    EXPECT_TRUE(rows[0].showsThumbnail());
    EXPECT_EQ(rows[1].name, QStringLiteral("Unknown"));
    EXPECT_EQ(rows[1].subtitle(), QStringLiteral("0 B  •  Ref: 0  •  —"));
    EXPECT_FALSE(rows[1].showsThumbnail());
    // Both rows have the hash "a", so the hash alone could not tell them apart; the key has to.
    EXPECT_NE(rows[0].key, rows[1].key);
    EXPECT_EQ(rows[2].name, QStringLiteral("Unknown"));
    // The rows must be the top-level array. The same entries wrapped in an object give no rows.
    EXPECT_TRUE(storageRowsOf(Json{{"files", files}}).isEmpty());
}

// Runs StorageState on its live ports, so lists, deletes and uploads really reach the fake server.
// What would need a user, and the upload limit, is answered from the fields below, and the notices
// and questions are recorded.
class StorageTest : public SocketTest {
protected:
    fake::OwnedFiles &owned() { return fake::OwnedFiles::of(*fake.server); }
    fake::UserFiles &listed() { return fake::UserFiles::of(*fake.server); }
    void own(const QString &hash, const QString &name, qint64 size, qint64 refs = 1)
    {
        fake::OwnedFiles::own(*fake.server, uid(), hash, name, size, refs);
    }
    struct Seen {
        QStringList notices;
        QStringList questions;
        int uploads = 0;
    };
    // Held by shared pointer because the notify and upload ports keep their own share, so what
    // they write to lives as long as the ports do.
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    // Read when the question is asked, so a test can change its mind between two calls on the same
    // state.
    bool answer = true;
    // Empty stands for a picker closed without a choice.
    std::optional<StoragePick> pick;
    // Empty stands for a server that names no limit.
    std::optional<qint64> limit;

    CloudStoragePorts ports()
    {
        CloudStoragePorts p = CloudStoragePorts::live();
        p.confirm = [this](QString, QString message, QString, bool) -> QCoro::Task<bool> {
            seen->questions << message;
            co_return answer;
        };
        p.notify = [s = seen](QString text) { s->notices << text; };
        p.pickFile = [this]() -> QCoro::Task<std::optional<StoragePick>> {
            co_return std::optional<StoragePick>(pick);
        };
        p.maxUploadSize = [this]() -> QCoro::Task<std::optional<qint64>> { co_return std::optional<qint64>(limit); };
        // The live function is copied out first, because the wrapper replaces p.upload and has to
        // call the original rather than itself.
        auto upload = p.upload;
        p.upload = [s = seen, upload](QByteArray bytes, QString name, std::function<void(qint64)> sent) {
            ++s->uploads;
            return upload(std::move(bytes), std::move(name), std::move(sent));
        };
        return p;
    }
    // Waits for loading to end whichever way it ends, so callers check the status afterwards.
    static bool settled(StorageState &state)
    {
        return waitUntil([&] { return !state.loading(); }, 20'000);
    }
    static QStringList names(StorageState &state)
    {
        QStringList out;
        for (int i = 0; i < state.files()->count(); ++i)
            out << state.files()->get(i).value("name").toString();
        return out;
    }
};

TEST_F(StorageTest, LoadsTheOwnersFilesAndQuota)
{
    own("h1", "report.pdf", 600);
    own("h2", "photo.png", 350, 3);
    // Belongs to another uid. If it leaked in, the list would have a third name and the total
    // would be 959 B instead of 600 + 350 = 950 B.
    fake::OwnedFiles::own(*fake.server, uid() + 1, "x", "someone else's.txt", 9);
    owned().quotas.insert(uid(), 1000);
    StorageState state(ports());
    // Watches the model's signals during the load and aborts the test if they do not match the
    // rows.
    QAbstractItemModelTester tester(state.files(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The page counts as loading before load() is called, so it does not show an empty list first.
    EXPECT_EQ(state.status(), QStringLiteral("loading"));
    state.load();
    ASSERT_TRUE(settled(state));
    ASSERT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(names(state), (QStringList{"report.pdf", "photo.png"}));
    EXPECT_EQ(state.usageText(), QStringLiteral("Used: 950 B / 1000 B"));
    EXPECT_EQ(state.percentText(), QStringLiteral("95.0%"));
    EXPECT_TRUE(state.nearlyFull());
    // The subtitle has three parts split by bullets: size, references and date. Section 1 is the
    // references.
    EXPECT_EQ(state.files()->get(1).value("subtitle").toString().section(QStringLiteral("  •  "), 1, 1),
              QStringLiteral("Ref: 3"));

    // Without an entry the owner has no quota. The used total stays, but there is no percentage
    // and no bar.
    owned().quotas.remove(uid());
    state.load();
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state.usageText(), QStringLiteral("Used: 950 B / Unlimited"));
    EXPECT_EQ(state.percentText(), QStringLiteral("--"));
    EXPECT_FALSE(state.showsBar());
}

TEST_F(StorageTest, DeleteAndReleaseOnlyAfterConfirmationThenReload)
{
    own("h1", "a.txt", 10);
    own("h2", "b.txt", 20, 2);
    StorageState state(ports());
    QAbstractItemModelTester tester(state.files(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));

    answer = false;
    // The last argument chooses the action: true deletes the file, false releases the reference.
    // The question and the notices differ accordingly.
    ASSERT_TRUE(awaitVoid(state.removeNow("h1", "a.txt", true), 20'000));
    EXPECT_EQ(seen->questions.last(), QStringLiteral("Delete \"a.txt\"? This action cannot be undone."));
    EXPECT_EQ(owned().calls["/file/delete_file"], 0) << "declined: no request";
    EXPECT_TRUE(seen->notices.isEmpty());

    answer = true;
    // One removal signal after the reload means that the model was updated row by row. A reset
    // would lose the rows that stayed and would not be counted here.
    QSignalSpy removed(state.files(), &QAbstractItemModel::rowsRemoved);
    const int listsBefore = listed().calls;
    ASSERT_TRUE(awaitVoid(state.removeNow("h1", "a.txt", true), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Deleted: a.txt"));
    EXPECT_EQ(listed().calls, listsBefore + 1) << "a full reload";
    EXPECT_EQ(names(state), QStringList{"b.txt"});
    EXPECT_EQ(removed.size(), 1) << "the reload removes just that row";

    ASSERT_TRUE(awaitVoid(state.removeNow("h2", "b.txt", false), 20'000));
    EXPECT_TRUE(seen->questions.last().startsWith(QStringLiteral("Release your reference to \"b.txt\"?")));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Reference released: b.txt"));
    // The file had two references, so releasing one leaves the row in the list with Ref: 1.
    EXPECT_TRUE(state.files()->get(0).value("subtitle").toString().contains(QStringLiteral("Ref: 1")));

    // A reply that does not end in "True" fails, and the list is not reloaded.
    owned().script["/file/dereference_file"].push_back(fake::SecretReply::plain("True or False"));
    // A well-formed reply that says success is false must fail the delete, just as "True or False"
    // fails the release.
    owned().script["/file/delete_file"].push_back(fake::SecretReply::json(Json{{"success", false}}));
    const int listsNow = listed().calls;
    ASSERT_TRUE(awaitVoid(state.removeNow("h2", "b.txt", false), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Failed to release reference"));
    ASSERT_TRUE(awaitVoid(state.removeNow("h2", "b.txt", true), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Delete failed"));
    // The count is the same as before both calls, so neither failure led to a reload.
    EXPECT_EQ(listed().calls, listsNow);
    EXPECT_EQ(names(state), QStringList{"b.txt"});
}

TEST_F(StorageTest, AnotherUsersFileCannotBeDeletedOrReleasedByItsHash)
{
    fake::OwnedFiles::own(*fake.server, uid() + 1, "theirs", "their.txt", 9);
    own("mine", "mine.txt", 10);
    StorageState state(ports());
    answer = true;
    // The hash is handed to the state directly, since the page would not list another owner's
    // file.
    ASSERT_TRUE(awaitVoid(state.removeNow("theirs", "their.txt", true), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Delete failed"));
    ASSERT_TRUE(awaitVoid(state.removeNow("theirs", "their.txt", false), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Failed to release reference"));
    // The request did go out, so it was the server that refused and not a check in the client.
    EXPECT_EQ(owned().calls["/file/delete_file"], 1);
    // The owner keeps the file with its reference.
    const Json theirs = fake::UserFiles::of(*fake.server).lists.value(uid() + 1);
    // Both the entry and its count are checked, because a release that went through would lower
    // the count and a delete would remove the entry.
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].value("ref_count", Json(0)), Json(1));
}

TEST_F(StorageTest, MalformedRepliesGiveAClearStateAndRetry)
{
    own("h1", "a.txt", 10);
    StorageState state(ports());
    // No usable reply at all: a failure with Retry, not an empty list.
    fake::SecretReply broken;
    broken.raw = fake::Response::text("not an envelope", 502);
    // The scripted reply answers one list request; the load after it gets the real list, which is
    // how the retry succeeds.
    listed().script.push_back(broken);
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    EXPECT_EQ(state.status(), QStringLiteral("loadFailed"));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("StorageManagement load failed")), 1);
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    EXPECT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(state.files()->count(), 1);

    // A list that is no list, text that is no JSON, an info of the wrong types.
    listed().script.push_back(fake::SecretReply::json(Json{{"files", Json::array()}}));
    owned().script["/file/get_storage_info"].push_back(
        fake::SecretReply::json(Json{{"used", "lots"}, {"quota", Json::object()}}));
    // A reply that can be decoded but has the wrong shape is read leniently: the page is ready
    // with no rows and 0 B, and not failed as after the 502.
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    EXPECT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(state.files()->count(), 0);
    EXPECT_EQ(state.usageText(), QStringLiteral("Used: 0 B / Unlimited"));
    listed().script.push_back(fake::SecretReply::plain("[{\"hash\": "));
    owned().script["/file/get_storage_info"].push_back(fake::SecretReply::plain("{broken"));
    // Broken JSON inside a good reply also ends in ready. The parse error in the log is then the
    // trace that tells it from a truly empty list.
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    EXPECT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getUserFiles parse failed")), 1);
    EXPECT_EQ(state.percentText(), QStringLiteral("--"));
}

TEST_F(StorageTest, AHungServerEndsInTheFailedStateAndRetryRecovers)
{
    own("h1", "a.txt", 10);
    fake::SecretReply hung = fake::SecretReply::json(Json::array());
    // Far longer than the request is meant to wait, so its time limit has to end the load before
    // this reply is due.
    hung.delayMs = 120'000;
    listed().script.push_back(hung);
    StorageState state(ports());
    state.load();
    // The request's own time limit ends the wait; the page does not hang with it.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each poll moves time on by a step, so the limit is reached without waiting for it in
            // real time.
            advance(1000);
            return !state.loading();
        },
        60'000));
    EXPECT_EQ(state.status(), QStringLiteral("loadFailed"));
    // The delayed reply was used by the first request, so this one gets the real list.
    state.load();
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(names(state), QStringList{"a.txt"});
}

TEST_F(StorageTest, SignedOutShowsNotLoggedInAndDoesNothing)
{
    CloudStoragePorts p = ports();
    // Replaced after ports() has filled in the rest, so being signed out is the one difference
    // from the other tests.
    p.signedIn = [] { return false; };
    StorageState state(p);
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    EXPECT_EQ(state.status(), QStringLiteral("notLoggedIn"));
    ASSERT_TRUE(awaitVoid(state.removeNow("h", "n", true), 20'000));
    // The sign-in is checked before the question, so a signed-out user is not asked to confirm
    // something that cannot be done.
    EXPECT_TRUE(seen->questions.isEmpty());
    EXPECT_EQ(listed().calls, 0);
}

TEST_F(StorageTest, AnUploadOverTheLimitIsRefusedBeforeAnyRequestAndOneWithinIsListed)
{
    StorageState state(ports());
    ASSERT_TRUE(awaitVoid(state.loadNow(), 20'000));
    // Exactly 1 MB. The first file is one byte larger and is refused; the last one has exactly
    // this size and passes, so the limit itself is allowed.
    limit = 1'048'576;
    pick = StoragePick{QStringLiteral("big.bin"), QByteArray(1'048'577, 'x')};
    ASSERT_TRUE(awaitVoid(state.uploadNow(), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("File too large, max 1 MB"));
    // The port was not called, and the server check below it confirms that nothing arrived by
    // another way.
    EXPECT_EQ(seen->uploads, 0);
    EXPECT_TRUE(fake::FileUploads::of(*fake.server).completed.isEmpty());

    // A pick without bytes is treated as a failed read and not as an empty file to upload.
    pick = StoragePick{QStringLiteral("empty.bin"), QByteArray()};
    ASSERT_TRUE(awaitVoid(state.uploadNow(), 20'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Could not read file"));

    pick = StoragePick{QStringLiteral("notes.txt"), QByteArray(1'048'576, 'n')};
    QStringList titles;
    // Collects the title at each change of progress, because the percentages are gone by the time
    // uploadNow has finished.
    QObject::connect(&state, &StorageState::progressChanged, [&] { titles << state.title(); });
    const int listsBefore = listed().calls;
    ASSERT_TRUE(awaitVoid(state.uploadNow(), 30'000));
    EXPECT_EQ(seen->notices.last(), QStringLiteral("Uploaded: notes.txt"));
    EXPECT_EQ(fake::FileUploads::of(*fake.server).completed.size(), 1);
    EXPECT_EQ(listed().calls, listsBefore + 1);
    // At least the opening 0% and the plain title at the end. How many steps lie between them is
    // left open.
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.first(), QStringLiteral("Storage Management · 0%"));
    EXPECT_EQ(titles.last(), QStringLiteral("Storage Management"));
    // An invalid value means that no upload is running, which is different from a progress of 0.
    EXPECT_FALSE(state.progress().isValid());
}

TEST_F(StorageTest, ThePageInAWindow)
{
    own("h1", "Quarterly report.pdf", 1'234'567, 2);
    own("h2", "holiday.png", 345'678);
    own("h3", "archive.zip", 9'999);
    // The three files add up to 1,590,244 bytes, about 15.9 % of this quota. A positive quota is
    // also what makes the bar visible.
    owned().quotas.insert(uid(), 10'000'000);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
StorageManagement { width: 480; height: 640 }
)")) << h.errors().toStdString();
    // The page loads by itself once created, so the rows are awaited before anything is looked up
    // in it.
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("storageFileRow")).size() == 3; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.find(QStringLiteral("storageQuotaBar"))->isVisible());
    EXPECT_EQ(h.find(QStringLiteral("storageTitle"))->property("text"), QStringLiteral("Storage Management"));
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/storage_management.png"));
    // The folder may not exist yet in a fresh build directory, and the picture is saved into it.
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());

    h.click(h.findAll(QStringLiteral("storageRowPreview")).first());
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("storagePreviewCard")) != nullptr; }));
}

TEST_F(StorageTest, AFileCardPreviewsItsTextFromTheServerAndOffersRetryOnAFailedReply)
{
    // The text is 18 bytes long, line breaks included, the same as the size in the attachment
    // below. No file is stored for the hash "gone", so the second card fails at first.
    fake::putFile(*fake.server, "t1", {.data = "line one\nline two\n", .name = "notes.txt", .mimeType = "text/plain"});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import QtQuick.Layouts
import Pellmar
Column {
    width: 560
    height: 900
    FileMessageCard {
        objectName: "present"
        width: 520
        attachment: ({hash: "t1", file_name: "notes.txt", size: 18, mime_type: "text/plain"})
    }
    FileMessageCard {
        objectName: "missing"
        width: 520
        attachment: ({hash: "gone", file_name: "old.txt", size: 5, mime_type: "text/plain"})
    }
}
)")) << h.errors().toStdString();
    // Small text files preview in place by themselves.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both cards use the same object name for the body, so the text decides which of them
            // has loaded.
            for (QQuickItem *body : h.findAll(QStringLiteral("textPreviewBody")))
                if (body->property("text").toString() == QLatin1String("line one\nline two\n"))
                    return true;
            return false;
        },
        20'000));
    QQuickItem *retry = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (retry = h.findVisible(QStringLiteral("textPreviewRetry"))) != nullptr; }, 20'000))
        << "a 404 shows Retry";
    ASSERT_TRUE(h.waitFrames());
    // The file must be stored before the click, or the retry would fail again. It is 10 bytes long
    // while the attachment says 5, and the whole text is still expected.
    fake::putFile(*fake.server, "gone", {.data = "back again", .name = "old.txt", .mimeType = "text/plain"});
    h.click(retry);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QQuickItem *body : h.findAll(QStringLiteral("textPreviewBody")))
                if (body->property("text").toString() == QLatin1String("back again"))
                    return true;
            return false;
        },
        20'000));
    // The picture is taken after the page has come to rest, so that it shows both previews in
    // their final layout.
    ASSERT_TRUE(h.waitSettled());
    const QString png = QDir(buildDir()).filePath(QStringLiteral("screenshots/file_card_text_preview.png"));
    QDir().mkpath(QFileInfo(png).path());
    EXPECT_FALSE(h.grab(png).isEmpty());
}

} // namespace
} // namespace pm::test
