// SPDX-License-Identifier: GPL-3.0-or-later
// The pick-from-server sheet over the fake server's /file/get_user_files: the list, its search,
// sizes, icons and accents, a failed load with its retry, and the sheet in a real window.
#include "screens/chat/serverfiles/ServerFiles.h"
#include "QmlHarness.h"
#include "SocketFixture.h"
#include "TestLog.h"
#include "endpoints/UserFileEndpoints.h"
#include "models/DateTimeFormat.h"
#include "screens/chat/serverfiles/PickFromServerState.h"

#include <QQuickItem>
#include <QSignalSpy>

namespace pm::test {
namespace {

// Loads a user's uploads from a fake server into the state behind the sheet, then drives the sheet
// itself through QML. Opening or retrying starts a load, and the status goes from "loading" to
// "ready" or "failed". The rows hold display values worked out from the server's records, while a
// pick hands back the record itself. A search narrows the rows without asking the server again.
// Replies queued in script are used up first, one per load, and after them the list set by serve
// is returned.
class ServerFilesTest : public SocketTest {
protected:
    fake::UserFiles &files() { return fake::UserFiles::of(*fake.server); }
    // Sets the standing list for the signed-in user; call it before the load that should see it.
    void serve(Json list) { files().lists.insert(uid(), std::move(list)); }
    // Also returns true when the load failed, so callers check the status themselves.
    static bool waitLoaded(PickFromServerState &state)
    {
        return waitUntil([&] { return state.status() != QLatin1String("loading"); }, 20'000);
    }
    // The names as displayed: only rows that pass the search, with the placeholder where a record
    // has no name.
    static QStringList names(const PickFromServerState &state)
    {
        QStringList out;
        for (const QVariant &row : state.rows())
            out << row.toMap().value("name").toString();
        return out;
    }
    // Uneven records on purpose: an upper-case ending with a fractional size, a hash containing a
    // slash, a picture without hash or thumbnail, and a record with nothing but a size.
    static Json sample()
    {
        return Json::array({
            Json{{"file_name", "report.PDF"}, {"size", 1536.7}, {"upload_time", 1'767'225'600}, {"hash", "h1"}},
            Json{{"file_name", "photo.png"},
                 {"size", 2048},
                 {"mime_type", "image/png"},
                 {"hash", "h/2"},
                 {"has_thumb", true}},
            Json{{"file_name", "scan.bmp"}, {"size", 10}},
            Json{{"size", 5}},
        });
    }
};

TEST_F(ServerFilesTest, ListsTheUploadsInServerOrderAndSearchesTheirNames)
{
    serve(sample());
    PickFromServerState state;
    state.open();
    ASSERT_TRUE(waitLoaded(state));
    ASSERT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(names(state), (QStringList{"report.PDF", "photo.png", "scan.bmp", "Unknown"}));

    const QVariantList rows = state.rows();
    const QVariantMap report = rows.at(0).toMap();
    // 1536.7 / 1024 is about 1.5007, shown with one decimal as 1.5 KB. The date part is built with
    // the same formatter, so the test depends on no fixed date text.
    EXPECT_EQ(report.value("subtitle").toString(), QStringLiteral("1.5 KB  •  ") + formatEpochSeconds(1'767'225'600));
    // The ending is matched without regard to case: "report.PDF" gets the PDF icon.
    EXPECT_EQ(report.value("icon").toString(), QStringLiteral("pictureAsPdf"));
    EXPECT_EQ(report.value("accent").toString(), QStringLiteral("error"));
    const QVariantMap photo = rows.at(1).toMap();
    EXPECT_EQ(photo.value("accent").toString(), QStringLiteral("tertiary"));
    // The slash in "h/2" has to be escaped as %2F, or it would split the hash into two path
    // segments.
    EXPECT_EQ(photo.value("thumbnailUrl").toString(), session().baseUrl + QStringLiteral("/file/get_thumbnail/h%2F2"));
    const QVariantMap scan = rows.at(2).toMap();
    EXPECT_EQ(scan.value("icon").toString(), QStringLiteral("image")) << "a .bmp has the image icon";
    EXPECT_EQ(scan.value("accent").toString(), QStringLiteral("muted")) << "but the muted accent";
    EXPECT_EQ(scan.value("thumbnailUrl").toString(), QString());
    // With no upload_time the row still has a date part, the one the formatter gives for an empty
    // value.
    EXPECT_EQ(rows.at(3).toMap().value("subtitle").toString(), QStringLiteral("5 B  •  ") + formatEpochSeconds({}));

    // The query is trimmed and case is ignored, so "  PDF " finds report.PDF.
    state.setQuery(QStringLiteral("  PDF "));
    EXPECT_EQ(names(state), QStringList{"report.PDF"});
    EXPECT_EQ(state.record(0).value("hash").toString(), QStringLiteral("h1")) << "the record comes back unchanged";
    state.setQuery(QStringLiteral("unknown"));
    EXPECT_TRUE(names(state).isEmpty()) << "a nameless file is found by no query";
    // The empty text depends on the query: with one it speaks of no matches, without one of no
    // uploads yet.
    EXPECT_EQ(state.emptyText(), QStringLiteral("No matching files"));
    state.setQuery(QString());
    EXPECT_EQ(names(state).size(), 4);
    EXPECT_EQ(files().calls, 1) << "the search only filters";
}

TEST_F(ServerFilesTest, IconsAndAccentsByEnding)
{
    struct Case {
        const char *name;
        const char *icon;
        const char *accent;
    };
    // Icon and accent are decided separately, so files with the same icon can differ in accent:
    // a.mkv and a.MOV are both "movie", but one is muted and the other "error". A name without a
    // dot, such as "png", has no ending and gets the general file icon.
    for (const Case &c :
         {Case{"a.JPEG", "image", "tertiary"}, Case{"a.webp", "image", "tertiary"}, Case{"a.mkv", "movie", "muted"},
          Case{"a.MOV", "movie", "error"}, Case{"a.flac", "audiotrack", "muted"},
          Case{"a.ogg", "audiotrack", "secondary"}, Case{"a.tar", "archive", "muted"},
          Case{"a.7z", "archive", "primary"}, Case{"a.docx", "description", "muted"},
          Case{"a.xls", "tableChart", "muted"}, Case{"a.pptx", "slideshow", "muted"},
          Case{"png", "insertDriveFile", "muted"}, Case{"", "insertDriveFile", "muted"}}) {
        EXPECT_EQ(fileIconForName(QString::fromLatin1(c.name)), QString::fromLatin1(c.icon)) << c.name;
        EXPECT_EQ(fileAccentForName(QString::fromLatin1(c.name)), QString::fromLatin1(c.accent)) << c.name;
    }
}

TEST_F(ServerFilesTest, AFailedLoadOffersRetryAndOddRepliesAreAnEmptyList)
{
    fake::SecretReply broken;
    // A raw response is not wrapped the way the client expects, so the request itself fails. That
    // differs from a reply that arrives well but holds odd content, as further down.
    broken.raw = fake::Response::text("not an envelope", 502);
    // Answers the first load only; the retry then gets the served list.
    files().script.push_back(broken);
    serve(sample());
    PickFromServerState state;
    state.open();
    ASSERT_TRUE(waitLoaded(state));
    EXPECT_EQ(state.status(), QStringLiteral("failed"));
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getUserFiles failed")), 1);
    state.retry();
    // The status must change within retry itself. Were it still "failed" here, waitLoaded would
    // return at once, before the new load had ended.
    EXPECT_EQ(state.status(), QStringLiteral("loading"));
    ASSERT_TRUE(waitLoaded(state));
    EXPECT_EQ(state.status(), QStringLiteral("ready"));
    EXPECT_EQ(names(state).size(), 4);

    // Two replies that arrive but hold no list: an object where an array is expected, and text
    // that is not JSON. Both end as "ready" with no rows, not as "failed".
    files().script.push_back(fake::SecretReply::json(Json{{"files", sample()}}));
    files().script.push_back(fake::SecretReply::plain("[not json"));
    // Each pass uses up one queued reply, in order; retry also loads again from "ready".
    for (int i = 0; i < 2; ++i) {
        state.retry();
        ASSERT_TRUE(waitLoaded(state));
        EXPECT_EQ(state.status(), QStringLiteral("ready"));
        EXPECT_TRUE(names(state).isEmpty());
        EXPECT_EQ(state.emptyText(), QStringLiteral("No uploaded files yet"));
    }
    // Two odd replies but one log entry: the object is valid JSON, so only the broken text counts
    // as a parse failure.
    EXPECT_EQ(countLogged(LogLevel::Error, QStringLiteral("getUserFiles parse failed")), 1);
}

TEST_F(ServerFilesTest, TheSheetHandsBackTheTappedRecordAndNothingWhenClosed)
{
    serve(sample());
    QmlHarness h(QmlHarness::Animations::Off);
    // The root item collects the picked records in a list instead of keeping the last one, so a
    // second or unwanted pick shows in its size.
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item {
    id: root
    width: 480
    height: 800
    property var picked: []
    PickFromServerDialog {
        objectName: "dialog"
        onPicked: record => root.picked = root.picked.concat([record])
    }
}
)")) << h.errors().toStdString();
    auto *dialog = h.root()->findChild<QObject *>(QStringLiteral("dialog"));
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("serverFileRow")).size() == 4; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    h.typeText(h.find(QStringLiteral("serverFilesSearch")), QStringLiteral("scan"));
    // Counts visible rows, not found ones, since a row filtered out may still exist as a hidden
    // item.
    ASSERT_TRUE(waitUntil([&] {
        int shown = 0;
        for (QQuickItem *row : h.findAll(QStringLiteral("serverFileRow")))
            shown += row->isVisible() ? 1 : 0;
        return shown == 1;
    }));
    ASSERT_TRUE(h.waitFrames());
    // One visible row is left, so this can only hit scan.bmp.
    h.click(h.findVisible(QStringLiteral("serverFileRow")));
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("picked").toList().size() == 1; }));
    const QVariantMap record = h.root()->property("picked").toList().first().toMap();
    // Exactly the two fields the server sent: none of the row's display values, such as icon or
    // accent, have been mixed in.
    EXPECT_EQ(record, (QVariantMap{{"file_name", "scan.bmp"}, {"size", 10}}));

    // A pick closes the sheet too. Wait until it is hidden, so that the next open really starts
    // from a closed sheet.
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("serverFilesClose")) != nullptr; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    h.click(h.findVisible(QStringLiteral("serverFilesClose")));
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    // Lets queued events run first, so that a late pick would be counted; the one entry left is
    // the earlier scan.bmp.
    processEvents();
    EXPECT_EQ(h.root()->property("picked").toList().size(), 1) << "closing picks nothing";
}

} // namespace
} // namespace pm::test
