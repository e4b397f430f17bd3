// SPDX-License-Identifier: GPL-3.0-or-later
// The image viewer's state over the fake server: the pages and what each shows, paging and keys,
// zoom, wheel and rotation, the controls' 3 s on the fake clock, one request per key per
// opening, and the save, share and copy actions.
#include "LightboxFixture.h"
#include "TestLog.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "views/images/ImageLightboxState.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <numbers>

using namespace pm;

namespace {

// Drives ImageLightboxState without a window. openWith() fills in the properties and opens the
// viewer, and the tests then read what a page would show from the map that page() returns. With no
// view to lay the pages out, reportScale() is called by hand, and advance() moves the fake clock
// that the controls and messages run on.
class LightboxStateTest : public test::ImageViewTest {
protected:
    // Everything is set before open(), so the viewer starts from the complete list and index. The
    // caller owns the returned state.
    std::unique_ptr<ImageLightboxState> openWith(GalleryImageList images, int initialIndex = 0, QVariantMap exif = {})
    {
        auto state = std::make_unique<ImageLightboxState>();
        state->setImageList(std::move(images));
        state->setProperty("initialIndex", initialIndex);
        state->setExif(exif);
        state->open();
        return state;
    }
    static QString sourceOf(ImageLightboxState &s, int i) { return s.page(i).value("source").toUrl().toString(); }
    // A source carries its real target as base64url text in the last path segment. That alphabet
    // has no slash, so cutting at the last slash gives the whole target, be it a web address or a
    // local path.
    static QString decodedTarget(const QString &source)
    {
        const QString tail = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
        return QString::fromUtf8(QByteArray::fromBase64(tail.toLatin1(), QByteArray::Base64UrlEncoding));
    }
};

TEST_F(LightboxStateTest, ASingleImageFromItsAddressHasNoCounterArrowsOrThumbnailToggle)
{
    ImageLightboxState state;
    state.setProperty("url", QStringLiteral("https://elsewhere.test/pics/cat.png"));
    state.open();
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(state.title(), QStringLiteral("cat.png"));
    // A single image gives an empty text rather than "1 / 1".
    EXPECT_EQ(state.counterText(), QString());
    EXPECT_FALSE(state.hasPrevious());
    EXPECT_FALSE(state.hasNext());
    EXPECT_FALSE(state.thumbnailToggleVisible());
    EXPECT_FALSE(state.hasExif());
    // Another site's address waits for a tap: nothing is asked of it before.
    EXPECT_TRUE(state.page(0).value("needsTap").toBool());
    EXPECT_TRUE(sourceOf(state, 0).isEmpty());
    state.loadAnyway(0);
    // The source is there as soon as loadAnyway() returns, so nothing is waited for.
    EXPECT_EQ(decodedTarget(sourceOf(state, 0)), QStringLiteral("https://elsewhere.test/pics/cat.png"));
}

TEST_F(LightboxStateTest, TheInitialIndexIsClampedAndTheArrowsStopAtTheEnds)
{
    const GalleryImageList three{byHash("a"), byHash("b"), byHash("c")};
    // Pairs of the index asked for and the index shown: with three images 7 becomes 2, the last
    // one, and -3 becomes 0.
    for (const auto &[asked, shown] : std::vector<std::pair<int, int>>{{7, 2}, {-3, 0}, {1, 1}}) {
        auto state = openWith(three, asked);
        EXPECT_EQ(state->index(), shown) << asked;
    }
    auto state = openWith(three, 2);
    EXPECT_EQ(state->counterText(), QStringLiteral("3 / 3"));
    EXPECT_TRUE(state->handleKey(Qt::Key_Right));
    EXPECT_EQ(state->index(), 2);
    EXPECT_TRUE(state->handleKey(Qt::Key_Left));
    EXPECT_TRUE(state->handleKey(Qt::Key_Left));
    EXPECT_EQ(state->index(), 0);
    EXPECT_TRUE(state->handleKey(Qt::Key_Left)); // handled at the end, nothing moves
    EXPECT_EQ(state->index(), 0);
    EXPECT_FALSE(state->hasPrevious());
    EXPECT_FALSE(state->handleKey(Qt::Key_Right, true)); // repeats are passed on
    EXPECT_FALSE(state->handleKey(Qt::Key_A));
    bool closed = false;
    QObject::connect(state.get(), &ImageLightboxState::closeRequested, [&] { closed = true; });
    EXPECT_TRUE(state->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(closed);
    // Out-of-range pages are ignored here, unlike the initial index: clamping would have moved the
    // viewer to page 2.
    state->goToPage(3);
    state->goToPage(-1);
    EXPECT_EQ(state->index(), 0);
}

TEST_F(LightboxStateTest, ZoomWheelAndRotationActOnTheShownPage)
{
    auto state = openWith({byHash("a"), byHash("b")});
    state->zoomBy(1.25); // not laid out yet: nothing
    EXPECT_FALSE(state->scaleKnown(0));
    // The sign is reversed: -120 enlarges by a factor of 1.1, +120 shrinks by 0.9. An unknown
    // scale is taken as 1, unlike in zoomBy(), which does nothing until a scale is known.
    state->onPointerScroll(-120); // the wheel works from 1
    EXPECT_NEAR(state->scaleOf(0), 1.1, 1e-9);
    // A reported scale replaces the current one, so the steps below start from exactly 1.0 and not
    // from the wheel's 1.1.
    state->reportScale(0, 1.0);
    state->zoomBy(1.25);
    EXPECT_NEAR(state->scaleOf(0), 1.25, 1e-9);
    state->zoomBy(0.8);
    EXPECT_NEAR(state->scaleOf(0), 1.0, 1e-9);
    for (int i = 0; i < 21; ++i)
        state->onPointerScroll(120);
    EXPECT_NEAR(state->scaleOf(0), std::pow(0.9, 21), 1e-9); // about 0.109
    // One more step would give about 0.098, so the scale stops at kMinScale instead, and a further
    // step leaves it there.
    state->onPointerScroll(120);
    EXPECT_DOUBLE_EQ(state->scaleOf(0), ImageLightboxState::kMinScale);
    state->onPointerScroll(120);
    EXPECT_DOUBLE_EQ(state->scaleOf(0), ImageLightboxState::kMinScale);
    // Unlimited, 60 steps would multiply the scale by about 300, far enough to reach the upper
    // limit from the lower one.
    for (int i = 0; i < 60; ++i)
        state->onPointerScroll(-120);
    EXPECT_DOUBLE_EQ(state->scaleOf(0), ImageLightboxState::kMaxScale);
    state->onPointerScroll(0);
    EXPECT_DOUBLE_EQ(state->scaleOf(0), ImageLightboxState::kMaxScale);
    // Zoomed in: the drag to close is off; the other page is untouched.
    EXPECT_FALSE(state->dragToCloseEnabled());
    // 500 of 1000 is far beyond the distance that closes an unzoomed page, so the refusal comes
    // from the zoom alone.
    EXPECT_FALSE(state->releasesToClose(500, 1000));
    state->rotateBy(-1);
    state->rotateBy(-1);
    state->rotateBy(-1);
    state->rotateBy(-1);
    state->rotateBy(-1);
    // Five quarter turns go past a full turn on purpose: an angle reduced to one turn would read
    // -pi / 2 here and fail.
    EXPECT_NEAR(state->rotationOf(0), -5 * std::numbers::pi / 2, 1e-9); // never reduced to one turn
    EXPECT_DOUBLE_EQ(state->rotationOf(1), 0);
    EXPECT_FALSE(state->scaleKnown(1));
}

TEST_F(LightboxStateTest, DragToCloseNeedsMoreThanFifteenPercent)
{
    auto state = openWith({byHash("a")});
    state->reportScale(0, 1.0);
    // 15 percent of 1000 is 150, and exactly that much is not enough; 151 is.
    EXPECT_FALSE(state->releasesToClose(150, 1000));
    EXPECT_TRUE(state->releasesToClose(151, 1000));
    state->reportScale(0, 0.95); // zoomed out still closes
    EXPECT_TRUE(state->releasesToClose(200, 1000));
}

TEST_F(LightboxStateTest, ControlsHideAfterThreeSecondsWhateverTheButtonsDo)
{
    auto state = openWith({byHash("a"), byHash("b")});
    state->reportScale(0, 1.0);
    EXPECT_TRUE(state->controlsVisible());
    advance(1000);
    // The three advances add up to 2999 ms, so the controls are still up, and 1 ms more hides
    // them. Had the zoom or the rotation restarted the timer, they would outlast that last step.
    state->zoomBy(1.25); // visible: the timer is not extended
    advance(1000);
    state->rotateBy(1);
    advance(999);
    EXPECT_TRUE(state->controlsVisible());
    advance(1);
    EXPECT_FALSE(state->controlsVisible());
    state->toggleControls(); // a tap brings them back, with a new timer
    EXPECT_TRUE(state->controlsVisible());
    advance(2999);
    EXPECT_TRUE(state->controlsVisible());
    state->toggleControls(); // and hides them with the timer cancelled
    EXPECT_FALSE(state->controlsVisible());
    state->goToPage(1); // a page change shows them
    EXPECT_TRUE(state->controlsVisible());
    // The page change started a full 3 s of its own; nothing was left over from the timer
    // cancelled above.
    advance(3000);
    EXPECT_FALSE(state->controlsVisible());
    state->onPointerScroll(120); // the wheel does not
    EXPECT_FALSE(state->controlsVisible());
}

TEST_F(LightboxStateTest, HashImagesResolveOnceAndShowTheThumbnailThenTheOriginal)
{
    store("a");
    store("b");
    fake::setFileInfoReply(*server, "a",
                           R"({"file_name":"a.jpg","size":10,"blurhash":"LEHV6nWB2yk8pyo0adR*.7kCMdnj"})");
    // Image b has a thumbnail on the server too, but its entry says it has none. The viewer goes
    // by the entry.
    auto state = openWith({byHash("a"), byHash("b", false)});
    // A hash has to be resolved to an address before the page has a source, so it starts out
    // waiting.
    EXPECT_TRUE(state->page(0).value("waiting").toBool());
    ASSERT_TRUE(test::waitUntil([&] { return !state->page(0).value("waiting").toBool(); }));
    // Thumbnails on: the server's thumbnail of the resolved address, the blurhash under it.
    EXPECT_EQ(decodedTarget(sourceOf(*state, 0)), server->httpUrl() + "/file/get_thumbnail/a");
    // The blurhash comes with the information record, a separate request that may finish after the
    // address is known.
    ASSERT_TRUE(test::waitUntil([&] { return !state->page(0).value("blurhash").toString().isEmpty(); }));
    EXPECT_TRUE(state->thumbnailToggleVisible());

    // View original: the file through the cache, fetched once and then read from disk.
    state->toggleOriginal();
    (void)state->page(0);
    // The source changes once the original is in the cache; its target then decodes to a path on
    // disk instead of a server address.
    ASSERT_TRUE(test::waitUntil([&] { return sourceOf(*state, 0).contains(QStringLiteral("/file/")); }));
    const QString local = decodedTarget(sourceOf(*state, 0));
    EXPECT_TRUE(QFileInfo(local).isFile()) << local.toStdString();
    // Image b has no thumbnail: its full picture, with no toggle.
    state->goToPage(1);
    EXPECT_FALSE(state->thumbnailToggleVisible());
    ASSERT_TRUE(test::waitUntil([&] { return sourceOf(*state, 1).contains(QStringLiteral("/file/")); }));

    // Revisiting and rebuilding pages starts nothing new.
    for (int round = 0; round < 3; ++round) {
        state->goToPage(0);
        (void)state->page(0);
        state->goToPage(1);
        (void)state->page(1);
    }
    // Lets queued work run first, so a request wrongly started by the rounds above would be
    // counted below.
    test::AppTest::processEvents();
    EXPECT_EQ(state->addressRequests(), 2);
    // One for the original of a and one for the full picture of b. A request for each visit would
    // have driven the count well past 2.
    EXPECT_EQ(state->fileRequests(), 2);
    EXPECT_EQ(state->infoRequests(), 2); // one per hash
    // The server's own log confirms the counters kept by the state.
    EXPECT_EQ(hits("/file/get_file/a"), 1);
    EXPECT_EQ(hits("/file/get_file_info/a"), 1);
}

TEST_F(LightboxStateTest, WithThumbnailsOffFullImagesShowOverTheServerThumbnail)
{
    // The setting must be stored before the viewer opens, since the first page is read right away.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(settings::thumbnailPreview.key.toString(), false)));
    const QString address = fileAddress("w");
    auto state = openWith({byAddress(address, true)});
    EXPECT_FALSE(state->thumbnailToggleVisible());
    // One copy of the page, so the source and the thumbnail under it belong to the same moment. An
    // address needs no resolving, and both are there at once.
    const QVariantMap page = state->page(0);
    EXPECT_EQ(decodedTarget(page.value("source").toUrl().toString()), address);
    EXPECT_EQ(decodedTarget(page.value("thumbnail").toUrl().toString()), server->httpUrl() + "/file/get_thumbnail/w");

    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(settings::thumbnailPreview.key.toString(), true)));
    // The viewer was not reopened: an open one follows the changed setting the next time the page
    // is read.
    EXPECT_EQ(decodedTarget(sourceOf(*state, 0)), server->httpUrl() + "/file/get_thumbnail/w");
}

TEST_F(LightboxStateTest, LocalFilesOnlyOfMessagesMadeHere)
{
    const QString path = writeFile(QStringLiteral("mine.png"), test::makePicture(40, 40, "PNG"));
    GalleryImage mine = byAddress(path);
    // Both entries name the same existing file and differ only in this flag, so a missing file
    // cannot explain the second page's empty source.
    mine.madeHere = true;
    GalleryImage theirs = byAddress(path);
    auto state = openWith({mine, theirs});
    EXPECT_EQ(decodedTarget(sourceOf(*state, 0)), path);
    // Someone else's message naming a local path is never read from this disk.
    EXPECT_TRUE(sourceOf(*state, 1).isEmpty());
    EXPECT_TRUE(state->page(1).value("waiting").toBool());
}

TEST_F(LightboxStateTest, SavingWritesBytesOrTheFileUnderItsCleanedName)
{
    const QByteArray png = test::makePicture(20, 20, "PNG");
    // The server has no such file, so saving can succeed only from the bytes set below.
    GalleryImage held = byHash("nothing-there");
    held.bytes = png;
    held.media.fileName = QStringLiteral("../../evil name?.png");
    store("s");
    auto state = openWith({held, byHash("s"), byAddress(QStringLiteral("https://x.test/"))});
    // Each slash and the question mark become an underscore while the dots stay. With no slash
    // left, the text is a single file name and cannot lead into another folder.
    EXPECT_EQ(state->suggestedFileName(0), QStringLiteral(".._.._evil name_.png"));
    // This address ends in a slash and gives no name, so a default one is used.
    EXPECT_EQ(state->suggestedFileName(2), QStringLiteral("image.jpg"));

    state->save();
    ASSERT_TRUE(test::waitUntil([&] { return !state->message().isEmpty(); }));
    // The message is the only place the test gets the path from, so it depends on the exact
    // wording before it.
    const QString first = state->message().mid(QStringLiteral("Saved to ").size());
    EXPECT_TRUE(state->message().startsWith(QStringLiteral("Saved to "))) << state->message().toStdString();
    QFile saved(first);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), png); // the bytes in memory, without asking the server
    EXPECT_EQ(hits("/file/get_file/nothing-there"), 0);
    // Clears the message through the fake clock. Without this the next wait would end at once on
    // the old text.
    advance(ImageLightboxState::kMessageMs);
    EXPECT_TRUE(state->message().isEmpty());

    // The same name again gets a name of its own.
    state->save();
    ASSERT_TRUE(test::waitUntil([&] { return !state->message().isEmpty(); }));
    const QString second = state->message().mid(QStringLiteral("Saved to ").size());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo(second).isFile());
    advance(ImageLightboxState::kMessageMs);

    state->goToPage(1);
    // This entry holds no bytes, so the picture has to come from the server. Only the end of the
    // message is compared, as the folder is not fixed here.
    state->save();
    ASSERT_TRUE(test::waitUntil([&] { return !state->message().isEmpty(); }));
    EXPECT_TRUE(state->message().endsWith(QStringLiteral("s.jpg"))) << state->message().toStdString();
    advance(ImageLightboxState::kMessageMs);

    fake::removeFile(*server, "gone");
    auto failing = openWith({byHash("gone")});
    failing->save();
    ASSERT_TRUE(test::waitUntil([&] { return !failing->message().isEmpty(); }));
    EXPECT_EQ(failing->message(), QStringLiteral("Could not save the image"));
    // The user sees a short general text, and the log gets a warning as well.
    EXPECT_TRUE(logged(LogLevel::Warning, QStringLiteral("save lightbox image failed")));
}

TEST_F(LightboxStateTest, CopyLinkOnlyForWebAddressesAndShareIsHiddenWithoutASheet)
{
    auto state = openWith({byHash("h"), byAddress(fileAddress("w"))});
    // A known text goes in first, so that a copy that does nothing can be told from one that
    // clears the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The first image is known only by its hash. With no web address to copy, the clipboard stays
    // as it was and no message appears.
    state->copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(state->message().isEmpty());
    state->goToPage(1);
    state->copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), fileAddress("w"));
    EXPECT_EQ(state->message(), QStringLiteral("Link copied"));

    // Linux has no share sheet: the menu has no Share and share() does nothing.
    EXPECT_FALSE(state->shareAvailable());
    QStringList values;
    for (const QVariant &entry : state->contextMenu())
        values << entry.toMap().value("value").toString();
    // Compares the order as well as the content, so a new menu entry has to be added here too.
    EXPECT_EQ(values, (QStringList{"save", "copy"}));
}

TEST_F(LightboxStateTest, ExifShowsOnlyWithFields)
{
    // An empty map leaves the panel off from the start, while a single field is enough to open it.
    // The temporary state is destroyed at the end of this statement.
    EXPECT_FALSE(openWith({byHash("a")}, 0, {})->showExif());
    auto state = openWith({byHash("a")}, 0, {{"Model", "Alpha"}});
    EXPECT_TRUE(state->hasExif());
    EXPECT_TRUE(state->showExif());
    state->toggleExif();
    EXPECT_FALSE(state->showExif());
}

} // namespace
