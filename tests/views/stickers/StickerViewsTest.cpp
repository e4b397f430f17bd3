// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../services/api/ApiTestSupport.h"
#include "../../services/stickers/StickerFixtures.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "endpoints/StickerEndpoints.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/stickers/StickerCodes.h"
#include "services/stickers/StickerLoading.h"
#include "views/stickers/StickerCodeLookup.h"
#include "views/stickers/StickerImage.h"

#include <QTest>

#include <QQuickWindow>

using namespace pm;
using namespace pm::test;

namespace {

// Tests the QML views that draw stickers, from a single tile to codes inside text and the enlarged
// view, with sticker files served by the fake server. A code first goes through a lookup that
// yields a file hash, then the file is downloaded and drawn, and the server counts the two kinds
// of request apart. Many checks rest on those counts: they prove that something was fetched once,
// or not at all. Loading and rendering are asynchronous, so tests wait for a status before they
// assert, except where drawing without delay is the very point.
class StickerViewsTest : public ApiTest {
protected:
    // The base set-up comes first because stickers() reads the server. Cats gets one still picture
    // and one animation. Prefix and slug make the code, as in "cat+smile", while the file hash is
    // the name under which the bytes are stored and counted.
    void SetUp() override
    {
        ApiTest::SetUp();
        selectFakeServer();
        auto &s = stickers();
        cats = s.addPack(Json{{"name", "Cats"}, {"prefix", "cat"}});
        s.addSticker(cats, Json{{"slug", "smile"}, {"file_hash", "png1"}, {"file_type", "png"}});
        s.addSticker(cats, Json{{"slug", "dance"}, {"file_hash", "tgs1"}, {"file_type", "tgs"}});
        s.putFile("png1", pngSticker(64, 64));
        s.putFile("tgs1", tgsSticker(30));
    }
    fake::StickerStore &stickers() { return fake::StickerStore::of(*server); }

    static void setAutoLoading(bool on)
    {
        // Awaited so that the new value is in force before a test builds its tile.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::autoLoadingStickers.key.toString(), on)));
    }
    static StickerImage::Status statusOf(QQuickItem *tile)
    {
        // A missing item reads as Failed. A wait for Ready can therefore look the item up afresh
        // on each pass and simply goes on until the item has been created and loaded.
        return tile ? StickerImage::Status(tile->property("status").toInt()) : StickerImage::Status::Failed;
    }
    // The file type is "png" whatever the hash, which also suits a hash that the server answers
    // with an error.
    bool loadTile(QmlHarness &h, const QByteArray &hash)
    {
        h.view().resize(300, 300);
        return h.loadText("import QtQuick\nimport Pellmar\nItem { StickerTile { objectName: \"tile\"; width: 96; "
                          "height: 96; fileHash: \""
                          + hash + "\"; fileType: \"png\" } }");
    }
    QString cats;
};

} // namespace

TEST_F(StickerViewsTest, WithAutoLoadingOffATileWaitsForATapThenLoads)
{
    setAutoLoading(false);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadTile(h, "png1")) << h.errors().toStdString();
    QQuickItem *tile = h.find("tile");
    // Gives an unwanted automatic load a few frames to start. Without them, the zero downloads
    // checked below would prove little.
    ASSERT_TRUE(h.waitFrames(3));
    EXPECT_EQ(statusOf(tile), StickerImage::Status::Placeholder);
    EXPECT_TRUE(h.find("stickerPlaceholder")->isVisible());
    EXPECT_EQ(stickers().downloads.size(), 0);

    h.click(tile);
    ASSERT_TRUE(waitUntil([&] { return statusOf(tile) == StickerImage::Status::Ready; }));
    EXPECT_EQ(stickers().downloadsOf("png1"), 1);
    EXPECT_FALSE(h.find("stickerPlaceholder")->isVisible());
}

TEST_F(StickerViewsTest, AFailedTileStaysFailedAndATapDoesNotRetry)
{
    // Set before the tile exists, so that its first download already meets the 404.
    stickers().fileStatus.insert("gone", 404);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(loadTile(h, "gone")) << h.errors().toStdString();
    QQuickItem *tile = h.find("tile");
    ASSERT_TRUE(waitUntil([&] { return statusOf(tile) == StickerImage::Status::Failed; }));
    EXPECT_TRUE(h.find("stickerFallback")->property("active").toBool());
    h.click(tile);
    // A retry would need time to show itself, so frames pass before the checks. The one download
    // counted is the failed first attempt.
    ASSERT_TRUE(h.waitFrames(3));
    EXPECT_EQ(statusOf(tile), StickerImage::Status::Failed);
    EXPECT_EQ(stickers().downloadsOf("gone"), 1);
}

TEST_F(StickerViewsTest, ASeenStickerDrawsInTheFirstFrameWithoutAnyRequest)
{
    // Fills the cache with the decoded picture. The lookup entry added below supplies the other
    // half, from code to file hash; with either one missing, the view would have to ask the
    // server.
    ASSERT_TRUE(awaitTask(loadSticker("png1", QSize(96, 96))));
    Sticker smile;
    smile.id = "1";
    smile.fileHash = "png1";
    smile.fileType = "png";
    // The scope is entered before the entry is added, so that the entry belongs to the scope the
    // view's own lookup uses. The key is written without the colons that surround the code in a
    // text.
    StickerLookupCache::instance().enterScope(*StickerCodeLookup::currentScope());
    StickerLookupCache::instance().cacheSticker("cat+smile", smile);
    // Clears the traces of the warm-up load, so that the counts at the end belong to the view
    // alone.
    server->clearLog();
    stickers().downloads.clear();

    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(400, 200);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nStickerInlineText { text: \"look :cat+smile:\" }"))
        << h.errors().toStdString();
    // Resolved and drawn as the view is built: no frame waits for a worker or the server.
    QQuickItem *image = h.find("stickerImage");
    // There is deliberately no wait between loading the scene and these checks. Adding one would
    // let a slow, asynchronous draw pass.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(statusOf(image), StickerImage::Status::Ready);
    EXPECT_EQ(server->count("/sticker/lookup/cat+smile"), 0);
    EXPECT_TRUE(stickers().downloads.isEmpty());
}

TEST_F(StickerViewsTest, CodesInATextResolveOrReadAsTyped)
{
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(600, 300);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\n"
                           "StickerInlineText { text: \"hi :cat+smile: and :cat+nope: :my-pack+x: end\" }"))
        << h.errors().toStdString();
    const QList<QQuickItem *> previews = h.findAll("stickerPreview");
    // Three pieces of the text look like codes but two become previews: the hyphen in "my-pack"
    // keeps the third from being read as a code, so it stays plain text.
    ASSERT_EQ(previews.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return h.find("stickerImage") && h.findVisible("stickerTypedCode"); }));
    EXPECT_EQ(h.findVisible("stickerTypedCode")->property("text").toString(), ":cat+nope:");
    EXPECT_EQ(server->count("/sticker/lookup/cat+smile"), 1);
    // An unknown code costs one request as well, since the server's answer is what shows it to be
    // unknown.
    EXPECT_EQ(server->count("/sticker/lookup/cat+nope"), 1);
    ASSERT_TRUE(waitUntil([&] { return statusOf(h.find("stickerImage")) == StickerImage::Status::Ready; }));
    // Words and stickers sit on one line, each centred on it.
    const QQuickItem *sticker = previews.first();
    // Collected in order to be joined at the end. Taking the two codes out of the text leaves the
    // spaces on both sides of each, hence the double spaces in the expected string.
    QStringList words;
    for (QQuickItem *word : h.findAll("stickerInlineWord")) {
        words.append(word->property("text").toString());
        const QQuickItem *piece = word->parentItem(); // the word's place in the line
        // The word and the sticker are compared by the centres of their places in the line, so
        // pieces of different heights still have to agree.
        EXPECT_DOUBLE_EQ(piece->y() + piece->height() / 2, sticker->parentItem()->y() + sticker->height() / 2);
    }
    // Every word as typed; the codes are their previews' (the unknown one reads as typed there).
    EXPECT_EQ(words.join(QString()), QStringLiteral("hi  and  :my-pack+x: end"));
}

TEST_F(StickerViewsTest, TheEnlargedViewCoversTheWindowAndClosesByBackdropOrButton)
{
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(500, 500);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nItem { StickerInlineText { text: \":cat+smile:\" } }"))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return statusOf(h.find("stickerImage")) == StickerImage::Status::Ready; }));
    // Both ways of closing run in one scene, so the second pass also shows that the view can be
    // opened again after it was closed.
    for (const char *closer : {"stickerEnlargedBackdrop", "stickerEnlargedClose"}) {
        h.click(h.find("stickerImage"));
        QQuickItem *view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = h.find("stickerEnlargedView")) != nullptr; })) << closer;
        // The text that was clicked is far smaller than the window, so this size shows that the
        // view is not confined to the item that opened it.
        EXPECT_EQ(view->size(), QSizeF(500, 500));
        EXPECT_EQ(h.find("stickerEnlargedCode")->property("text").toString(), ":cat+smile:");
        QQuickItem *enlargedTile = h.find("stickerEnlargedTile");
        EXPECT_EQ(enlargedTile->width(), 256);
        QQuickItem *target = h.find(QString::fromLatin1(closer));
        if (QString::fromLatin1(closer) == "stickerEnlargedBackdrop") // a corner, away from the sticker
            QTest::mouseClick(&h.view(), Qt::LeftButton, {}, QPoint(5, 480));
        else
            h.click(target);
        // Closing must remove the view from the item tree. One that was merely hidden would still
        // be found.
        ASSERT_TRUE(waitUntil([&] { return h.find("stickerEnlargedView") == nullptr; })) << closer;
    }
}

TEST_F(StickerViewsTest, AnAnimationPlaysOnlyOnScreenAndWhileTheWindowIsShown)
{
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(300, 300);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nFlickable { objectName: \"list\"; anchors.fill: parent; "
                           "clip: true; contentHeight: 2000\n"
                           "StickerTile { objectName: \"tile\"; width: 96; height: 96; fileHash: \"tgs1\"; "
                           "fileType: \"tgs\" } }"))
        << h.errors().toStdString();
    QQuickItem *image = h.find("stickerImage");
    ASSERT_TRUE(waitUntil([&] { return statusOf(image) == StickerImage::Status::Ready; }));
    const auto frame = [&] { return image->property("frameIndex").toInt(); };
    // A frame may still be rendering when playback stops and would arrive afterwards. Waiting for
    // it first keeps the frame index noted next from changing by that late arrival.
    const auto settled = [&] { return waitUntil([&] { return !image->property("rendering").toBool(); }); };
    // Frames render on a worker: a moved clock shows as a new frame a little later.
    const auto movesOn = [&](int ms) {
        // The index is read before the clock moves and tested for a difference, not an increase,
        // because an animation that starts over goes back to a lower index.
        const int from = frame();
        clock().advance(ms);
        return waitUntil([&] { return frame() != from; });
    };
    ASSERT_TRUE(waitUntil([&] { return image->property("playing").toBool(); }));
    EXPECT_TRUE(movesOn(400));

    // Scrolled out of its clipping list: it stops where it is and plays on when back.
    QQuickItem *list = h.find("list");
    // The tile covers 0 to 96 of the content, while the 300 px window now shows 1000 to 1300, so
    // it is wholly clipped away though still visible by its own property.
    list->setProperty("contentY", 1000);
    ASSERT_TRUE(waitUntil([&] { return !image->property("playing").toBool(); }));
    ASSERT_TRUE(settled());
    const int stopped = frame();
    // Time goes on while the tile is out of view. If playback were merely undrawn and not stopped,
    // the index would have moved by the check below.
    clock().advance(300);
    h.waitFrames(3);
    EXPECT_FALSE(image->property("playing").toBool());
    EXPECT_EQ(frame(), stopped);
    list->setProperty("contentY", 0);
    ASSERT_TRUE(waitUntil([&] { return image->property("playing").toBool(); }));
    EXPECT_TRUE(movesOn(200));

    h.view().hide();
    // Either sign of hiding ends the wait: playback has stopped, or the window is no longer
    // exposed.
    ASSERT_TRUE(waitUntil([&] { return !image->property("playing").toBool() || !h.view().isExposed(); }));
    ASSERT_TRUE(settled());
    const int hidden = frame();
    clock().advance(300);
    // A hidden window draws no frames to wait for, so pending events are run instead.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame(), hidden);
    h.view().show();
    ASSERT_TRUE(waitUntil([&] { return image->property("playing").toBool(); }));
    EXPECT_TRUE(movesOn(200));
    // Stopping and resuming twice reuses the file fetched at the start.
    EXPECT_EQ(stickers().downloadsOf("tgs1"), 1);
}
