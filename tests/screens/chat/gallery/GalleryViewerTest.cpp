// SPDX-License-Identifier: GPL-3.0-or-later
// A room's gallery as the image viewer takes it: in-memory bytes carried along, a pending image
// marked as made here (its local path may be read) until its server id arrives.
#include "HoldersFixture.h"
#include "views/images/ImageLightboxState.h"

using namespace pm;
using namespace pm::test;

namespace {

class GalleryViewerTest : public HoldersTest {};

TEST_F(GalleryViewerTest, TheViewerPagesThroughTheRoomsImages)
{
    const QString key = QStringLiteral("G9");
    const ChatMessage pending = image(QStringLiteral("local-1"), 1'000, QByteArray("1234"));
    data().putRoomMessages(key, {message(QStringLiteral("1"), 500), image(QStringLiteral("7"), 800), pending});
    const HolderHandle<ImageGalleryNotifier> gallery = registry().imageGalleryProvider().watch(key);

    const auto images = gallery->galleryImages().value<GalleryImageList>();
    ASSERT_EQ(images.size(), 2);
    EXPECT_FALSE(images.at(0).madeHere);
    EXPECT_TRUE(images.at(1).madeHere);
    EXPECT_EQ(images.at(1).bytes.value_or(QByteArray()), QByteArray("1234"));

    ImageLightboxState viewer;
    viewer.setImages(gallery->galleryImages());
    viewer.setProperty("initialIndex", gallery->positionOf(QStringLiteral("id:local-1")));
    viewer.open();
    EXPECT_EQ(viewer.count(), 2);
    EXPECT_EQ(viewer.index(), 1);
    EXPECT_EQ(viewer.counterText(), QStringLiteral("2 / 2"));

    data().putRoomMessages(
        key, {message(QStringLiteral("1"), 500), image(QStringLiteral("7"), 800), pending.copyWith({.mid = 31})});
    EXPECT_FALSE(gallery->galleryImages().value<GalleryImageList>().at(1).madeHere);
}

} // namespace
