// SPDX-License-Identifier: GPL-3.0-or-later
// The video view on a real libmpv drawing through OpenGL into the window (Xvfb, llvmpipe), its
// source served by the fake server through the media proxy.
#include "../../services/media/MediaFixtures.h"
#include "../../services/media/PlaybackTest.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "endpoints/FileEndpoints.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaNotices.h"
#include "services/media/MediaPlayer.h"
#include "services/media/PlaybackWakeLock.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/media/MpvVideoSurface.h"
#include "views/media/VideoViewState.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QSignalSpy>

#include <utility>

using namespace pm;
using media::ActivePlayerRegistry;
using media::MediaPlayer;

namespace {

class VideoViewTest : public test::PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "the video tests need the test session's display";
        static const QByteArray webm = test::makeWebm(QDir(homePath()).filePath(QStringLiteral("clip.webm")), 320, 240,
                                                      3.0);
        ASSERT_FALSE(webm.isEmpty());
        fake::putFile(*server, QStringLiteral("cliphash"),
                      {.data = webm, .name = QStringLiteral("clip.webm"), .mimeType = "video/webm"});
        clipUrl = server->httpUrl() + QStringLiteral("/file/get_file/cliphash");
    }
    /// Loads views of the clip; objectNames v0, v1, ...
    bool load(test::QmlHarness &harness, int count = 1, const QByteArray &more = {})
    {
        QByteArray qml = "import QtQuick\nimport Pellmar\nColumn { width: 640\n";
        for (int i = 0; i < count; ++i)
            qml += "VideoPlayerView { objectName: \"v" + QByteArray::number(i) + "\"; width: 320; height: 240; url: \""
                + clipUrl.toUtf8() + "\"; " + more + " }\n";
        qml += "}";
        if (!harness.loadText(qml))
            return false;
        harness.view().resize(640, 480 * count);
        harness.view().show();
        return harness.waitVisible(harness.root());
    }
    static VideoViewState *stateOf(test::QmlHarness &harness, int i = 0)
    {
        return harness.find(QStringLiteral("v%1").arg(i))->property("state").value<VideoViewState *>();
    }
    static MpvVideoSurface *surfaceOf(test::QmlHarness &harness, int i = 0)
    {
        for (QQuickItem *item : harness.findAll(QStringLiteral("videoSurface"))) {
            if (item->parentItem() && item->parentItem()->parentItem() == harness.find(QStringLiteral("v%1").arg(i)))
                return qobject_cast<MpvVideoSurface *>(item);
        }
        return nullptr;
    }
    /// How many different colours the window shows inside the item.
    static int coloursIn(test::QmlHarness &harness, QQuickItem *item)
    {
        const QImage shot = harness.view().grabWindow();
        const QRectF box = item->mapRectToScene(item->boundingRect());
        QSet<QRgb> colours;
        for (int y = int(box.top()); y < int(box.bottom()); y += 4)
            for (int x = int(box.left()); x < int(box.right()); x += 4)
                colours.insert(shot.pixel(x, y));
        return int(colours.size());
    }
    QString clipUrl;
};

TEST_F(VideoViewTest, AWebmFromTheServerRendersFramesIntoTheView)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(harness)) << harness.errors().toStdString();
    VideoViewState *video = stateOf(harness);
    EXPECT_TRUE(harness.find(QStringLiteral("videoPoster"))->isVisible());
    EXPECT_EQ(video->player(), nullptr); // nothing loads before the press

    harness.click(QStringLiteral("videoPlayButton"));
    ASSERT_TRUE(test::waitUntil([&] { return video->isPlaying(); }, 15'000)) << video->errorText().toStdString();
    MpvVideoSurface *surface = surfaceOf(harness);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return surface->framesDrawn() > 5; }, 15'000));
    EXPECT_GT(coloursIn(harness, surface), 8); // the test picture, not a black box
    EXPECT_TRUE(video->player()->openedAddress().startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_TRUE(media::PlaybackWakeLock::instance().isHeld());
    QDir().mkpath(test::buildDir() + QStringLiteral("/screenshots"));
    harness.grab(test::buildDir() + QStringLiteral("/screenshots/video_playing.png"));
}

TEST_F(VideoViewTest, TwoQuickPressesMakeOnePlayer)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(harness));
    VideoViewState *video = stateOf(harness);
    QSignalSpy players(video, &VideoViewState::playerChanged);
    video->start();
    video->start();
    ASSERT_TRUE(test::waitUntil([&] { return video->isPlaying(); }, 15'000));
    EXPECT_EQ(players.size(), 1);
}

TEST_F(VideoViewTest, ADroppedStreamShowsThePanelAndRetryGivesAPausedSurface)
{
    fake::setDownloadFault(*server, fake::DownloadFault{.dropAfter = 3'000});
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(harness));
    VideoViewState *video = stateOf(harness);
    video->start();
    ASSERT_TRUE(test::waitUntil([&] { return video->hasError(); }, 60'000));
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_TRUE(harness.find(QStringLiteral("videoErrorPanel"))->isVisible());
    EXPECT_FALSE(harness.find(QStringLiteral("videoErrorText"))->property("text").toString().isEmpty());

    // Copy hands the error text to the clipboard and says so.
    QSignalSpy notices(&media::MediaNotices::instance(), &media::MediaNotices::notice);
    QQuickItem *copy = harness.find(QStringLiteral("videoCopyButton"));
    ASSERT_TRUE(harness.waitVisible(copy));
    // The error text can still grow (the player's own message comes after the drop): click where the
    // button stays.
    QPointF lastSpot(-1, -1);
    ASSERT_TRUE(test::waitUntil([&] {
        if (!harness.waitFrames())
            return false;
        const QPointF spot = copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2));
        return std::exchange(lastSpot, spot) == spot;
    }));
    harness.click(copy);
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }, 10'000))
        << "error shown: " << video->hasError() << ", error: " << video->errorText().toStdString() << ", button at "
        << copy->mapToScene(QPointF()).y() << " height " << copy->height() << " in a panel of "
        << harness.find(QStringLiteral("videoErrorPanel"))->height();

    fake::setDownloadFault(*server, std::nullopt);
    harness.click(QStringLiteral("videoRetryButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !video->hasError() && video->player(); }));
    MpvVideoSurface *surface = surfaceOf(harness);
    ASSERT_TRUE(test::waitUntil([&] { return surface && surface->framesDrawn() > 0; }, 15'000))
        << video->errorText().toStdString();
    EXPECT_FALSE(video->isPlaying()); // paused: the user plays it from the controls
    EXPECT_FALSE(video->hasError());
}

TEST_F(VideoViewTest, ASecondVideoPausesTheFirstAndAGoneViewLetsGo)
{
    auto harness = std::make_unique<test::QmlHarness>(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(*harness, 2));
    VideoViewState *first = stateOf(*harness, 0);
    VideoViewState *second = stateOf(*harness, 1);
    first->start();
    ASSERT_TRUE(test::waitUntil([&] { return first->isPlaying(); }, 15'000));
    second->start();
    ASSERT_TRUE(test::waitUntil([&] { return second->isPlaying() && !first->isPlaying(); }, 15'000));
    EXPECT_NE(first->player(), nullptr); // it keeps its surface
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), second);

    harness.reset();
    processEvents();
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), nullptr);
    EXPECT_FALSE(media::PlaybackWakeLock::instance().isHeld());
}

// A list recycles its rows: the row of a playing video that moves to another message hands the
// player on, it plays on, and the next row of that message takes it back and draws it again.
TEST_F(VideoViewTest, APlayingVideoOutlivesItsRowAndDrawsInTheNextRowOfItsMessage)
{
    // Without sound: nothing but the picture keeps it going while no surface draws it. A file of a
    // message made here, played from disk.
    clipUrl = QDir(homePath()).filePath(QStringLiteral("long.webm"));
    ASSERT_FALSE(test::makeWebm(clipUrl, 320, 240, 12.0).isEmpty());
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(harness, 2, "madeHere: true"));
    VideoViewState *first = stateOf(harness, 0);
    VideoViewState *second = stateOf(harness, 1);
    first->setKeepKey(QStringLiteral("m1"));
    second->setKeepKey(QStringLiteral("m2"));
    first->start();
    ASSERT_TRUE(test::waitUntil([&] { return first->isPlaying(); }, 15'000)) << first->errorText().toStdString();
    QPointer<MediaPlayer> player = first->player();

    first->setKeepKey(QStringLiteral("m3"));
    EXPECT_EQ(first->player(), nullptr);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(media::keptPlayerCount(), 1);
    processEvents();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->playing()) << "it plays on while no row shows it";
    const qint64 away = player->position();
    ASSERT_TRUE(test::waitUntil([&] { return !player || player->position() > away + 1'000; }, 15'000));
    ASSERT_TRUE(player) << "the keeper let it go: it stopped while no row showed it";

    second->setKeepKey(QStringLiteral("m1"));
    EXPECT_EQ(second->player(), player.data());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(media::keptPlayerCount(), 0);
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), second);
    ASSERT_TRUE(harness.waitFrames());
    MpvVideoSurface *surface = surfaceOf(harness, 1);
    ASSERT_NE(surface, nullptr);
    const int drawn = surface->framesDrawn();
    ASSERT_TRUE(test::waitUntil([&] { return surface->framesDrawn() > drawn + 5; }, 15'000));
    EXPECT_GT(coloursIn(harness, surface), 8) << "the picture again, not a black box";

    // A row that goes while it plays (a delegate dropped): the next row of the message takes it.
    harness.find(QStringLiteral("v1"))->deleteLater();
    processEvents();
    ASSERT_TRUE(player);
    EXPECT_EQ(media::keptPlayerCount(), 1);
    const qint64 gone = player->position();
    ASSERT_TRUE(test::waitUntil([&] { return !player || player->position() > gone + 1'000; }, 15'000));
    ASSERT_TRUE(player) << "the keeper let it go: it stopped once its row went";
    first->setKeepKey(QStringLiteral("m1"));
    EXPECT_EQ(first->player(), player.data());
    ASSERT_TRUE(harness.waitFrames());
    surface = surfaceOf(harness, 0);
    ASSERT_NE(surface, nullptr);
    const int before = surface->framesDrawn();
    ASSERT_TRUE(test::waitUntil([&] { return surface->framesDrawn() > before + 5; }, 15'000));

    // Paused, a row's player is not kept: the row that moves on lets it go.
    first->pause();
    ASSERT_TRUE(test::waitUntil([&] { return !first->isPlaying(); }, 15'000));
    first->setKeepKey(QStringLiteral("m4"));
    EXPECT_EQ(first->player(), nullptr);
    EXPECT_EQ(media::keptPlayerCount(), 0);
}

// In a real list that recycles its rows: the playing video's row scrolls away and is reused for
// another message or dropped, the video plays on, its position moving, with or without sound, and
// the row that shows its message again draws it, playing.
TEST_F(VideoViewTest, APlayingVideoPlaysOnWhileItsListRowIsRecycled)
{
    for (const bool withSound : {false, true}) {
        SCOPED_TRACE(withSound ? "with sound" : "silent");
        const QString name = withSound ? QStringLiteral("sound.webm") : QStringLiteral("silent.webm");
        // A file of a message made here, played from disk as its sender sees it.
        const QString path = QDir(homePath()).filePath(name);
        ASSERT_FALSE(test::makeWebm(path, 320, 240, 20.0, withSound).isEmpty());
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        // One row fills the list, so moving on by a few rows takes the first one away (no current
        // row: a list never recycles that one).
        ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\n"
                                     "ListView { objectName: \"list\"; width: 320; height: 240\n"
                                     "  reuseItems: true; cacheBuffer: 0; currentIndex: -1; model: 12\n"
                                     "  delegate: Item { required property int index; width: 320; height: 240\n"
                                     "    VideoPlayerView { anchors.fill: parent; keepKey: \"m\" + parent.index\n"
                                     "      madeHere: true; url: \""
                                     + path.toUtf8() + "\" } } }"))
            << harness.errors().toStdString();
        harness.view().resize(320, 240);
        harness.view().show();
        ASSERT_TRUE(harness.waitVisible(harness.root()));
        QQuickItem *list = harness.root();
        const auto rowAt = [&](int index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            return row;
        };
        const auto stateAt = [&](int index) -> VideoViewState * {
            QQuickItem *row = rowAt(index);
            return row ? row->childItems().value(0)->property("state").value<VideoViewState *>() : nullptr;
        };
        const auto showRow = [&](int index) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1)); // Beginning
            return harness.waitFrames();
        };

        VideoViewState *first = stateAt(0);
        ASSERT_NE(first, nullptr);
        first->start();
        ASSERT_TRUE(test::waitUntil([&] { return first->isPlaying(); }, 15'000)) << first->errorText().toStdString();
        MpvVideoSurface *surface = rowAt(0)->findChild<MpvVideoSurface *>();
        ASSERT_TRUE(test::waitUntil([&] { return surface->framesDrawn() > 5; }, 15'000));
        QPointer<MediaPlayer> player = first->player();

        // Row by row, as a scroll goes: the first row is pooled, then reused for a later message.
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(showRow(i));
        EXPECT_EQ(rowAt(0), nullptr);
        EXPECT_EQ(media::keptPlayerCount(), 1);
        ASSERT_TRUE(player);
        const qint64 away = player->position();
        const bool movedOn = test::waitUntil([&] { return !player || player->position() > away + 1'500; }, 15'000);
        ASSERT_TRUE(movedOn);
        ASSERT_TRUE(player) << "the keeper let it go: it stopped while no row showed it";
        EXPECT_TRUE(player->playing());

        for (int i = 3; i >= 0; --i)
            ASSERT_TRUE(showRow(i));
        VideoViewState *again = stateAt(0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->player(), player.data());
        EXPECT_TRUE(again->isPlaying());
        EXPECT_EQ(media::keptPlayerCount(), 0);
        EXPECT_GE(again->position(), away + 1'500);
        surface = rowAt(0)->findChild<MpvVideoSurface *>();
        ASSERT_NE(surface, nullptr);
        const int drawn = surface->framesDrawn();
        ASSERT_TRUE(test::waitUntil([&] { return surface->framesDrawn() > drawn + 5; }, 15'000)) << "the picture again";
        EXPECT_GT(coloursIn(harness, surface), 8) << "the test picture, not a black box";
        EXPECT_TRUE(again->isPlaying());
        again->pause();
        ASSERT_TRUE(test::waitUntil([&] { return !again->isPlaying(); }, 15'000));
    }
}

// A kept video obeys the one-player rule: another that starts pauses it, and the keeper lets go.
TEST_F(VideoViewTest, AnotherVideoStartingPausesAKeptOne)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(load(harness, 2));
    VideoViewState *first = stateOf(harness, 0);
    VideoViewState *second = stateOf(harness, 1);
    first->setKeepKey(QStringLiteral("m1"));
    first->start();
    ASSERT_TRUE(test::waitUntil([&] { return first->isPlaying(); }, 15'000)) << first->errorText().toStdString();
    first->setKeepKey(QStringLiteral("m3"));
    ASSERT_EQ(media::keptPlayerCount(), 1);

    second->start();
    ASSERT_TRUE(test::waitUntil([&] { return second->isPlaying() && media::keptPlayerCount() == 0; }, 15'000));
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), second);
}

} // namespace
