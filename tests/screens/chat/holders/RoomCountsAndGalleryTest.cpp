// SPDX-License-Identifier: GPL-3.0-or-later
// A room's unread count from the chat list, and its image gallery from its messages.
#include "HoldersFixture.h"

using namespace pm;
using namespace pm::test;

namespace {

class RoomCountsAndGalleryTest : public HoldersTest {
protected:
    // Only the count is set here. The rest of the summary is whatever room() gives for that key,
    // so two calls with one key build rows that differ in their count alone.
    static ChatRoomSummary unread(const QString &key, qint64 count)
    {
        ChatRoomSummary r = room(key);
        r.unreadCount = count;
        return r;
    }
};

} // namespace

TEST_F(RoomCountsAndGalleryTest, UnreadCountsAreSummedByKey)
{
    struct Case {
        const char *name;
        QList<ChatRoomSummary> rooms;
        qint64 expected;
    };
    // The lookup below is for U1 throughout. A list without U1 gives 0 rather than an error, the 9
    // unread of G1 are left out, and two U1 rows give 4 + 3 = 7, so a repeated key is added up and
    // not replaced by its last row.
    const std::vector<Case> cases = {
        {"no rows", {}, 0},
        {"no row of this room", {unread(QStringLiteral("U2"), 4)}, 0},
        {"one row", {unread(QStringLiteral("U1"), 4), unread(QStringLiteral("G1"), 9)}, 4},
        {"two rows of one key add up", {unread(QStringLiteral("U1"), 4), unread(QStringLiteral("U1"), 3)}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnreadCountHolder::unreadCountOf(c.rooms, QStringLiteral("U1")), c.expected);
    }
}

TEST_F(RoomCountsAndGalleryTest, AWatchedUnreadCountFollowsTheChatList)
{
    const QString key = QStringLiteral("G5");
    data().replaceRoomList({unread(key, 2)}, {});
    processEvents();
    const HolderHandle<UnreadCountHolder> count = registry().unreadCountProvider().watch(key);
    EXPECT_EQ(count->count(), 2);
    // The spy starts after the first value is in place, so the 2 read above is not among the
    // signals it counts.
    QSignalSpy changed(count.get(), &UnreadCountHolder::countChanged);

    data().replaceRoomList({unread(key, 5), unread(QStringLiteral("U1"), 1)}, {});
    processEvents();
    EXPECT_EQ(count->count(), 5);
    data().replaceRoomList({unread(key, 5), unread(QStringLiteral("U1"), 8)}, {}); // another room's count
    processEvents();
    // Still one signal after two replacements: the first took G5 from 2 to 5, the second changed
    // U1 from 1 to 8 and left G5 at 5. A holder that signalled on every new list would give 2
    // here.
    EXPECT_EQ(changed.count(), 1);
    data().clearUnread(key);
    processEvents();
    EXPECT_EQ(count->count(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RoomCountsAndGalleryTest, WhichMessagesAreGalleryImages)
{
    MessageMedia png;
    png.path = QStringLiteral("h1");
    png.mimeType = QStringLiteral("image/png");
    MessageMedia untyped;
    untyped.path = QStringLiteral("h2");
    // The later cases copy this message and override just its type and media, so a differing
    // result comes from those two fields alone.
    const ChatMessage base = message(QStringLiteral("5"), 5'000);
    struct Case {
        const char *name;
        ChatMessage message;
        bool image;
    };
    // Both the message type and the media take part. An image message needs media, a file message
    // needs an image MIME type, and a video is refused even with the PNG media that makes a file
    // pass.
    const std::vector<Case> cases = {
        {"image", image(QStringLiteral("1"), 1'000), true},
        {"image without media", base.copyWith({.type = MessageType::image}), false},
        {"file with an image type", base.copyWith({.type = MessageType::file, .media = png}), true},
        {"file without a type", base.copyWith({.type = MessageType::file, .media = untyped}), false},
        {"video", base.copyWith({.type = MessageType::video, .media = png}), false},
        {"text", base, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageGalleryIndex::isGalleryImage(c.message), c.image);
    }
}

TEST_F(RoomCountsAndGalleryTest, LargeRoomsGetAnEmptyGallery)
{
    // One less than the limit, because the image put in front brings the list to exactly
    // kMaxScannedMessages. A list of that length is still scanned.
    ChatMessageList list = messages(ImageGalleryIndex::kMaxScannedMessages - 1);
    list.prepend(image(QStringLiteral("a"), 1));
    const ImageGalleryIndex full = ImageGalleryIndex::build(list);
    EXPECT_FALSE(full.overLimit);
    EXPECT_EQ(full.images.size(), 1);

    // This message takes the list one past the limit. The image is still at the front, yet both
    // images and positions come back empty: the gallery is given up as a whole, not cut off at the
    // limit.
    list << message(QStringLiteral("x"), 1);
    const ImageGalleryIndex over = ImageGalleryIndex::build(list);
    EXPECT_TRUE(over.overLimit);
    EXPECT_TRUE(over.images.isEmpty());
    EXPECT_TRUE(over.positions.isEmpty());
}

TEST_F(RoomCountsAndGalleryTest, TheGalleryIsRebuiltOnlyWhenItsImagesChange)
{
    const QString key = QStringLiteral("G3");
    ChatMessage pending = image(QStringLiteral("local-1"), 1'000, QByteArray("1234"));
    data().putRoomMessages(key, {message(QStringLiteral("1"), 500), pending});
    const HolderHandle<ImageGalleryNotifier> gallery = registry().imageGalleryProvider().watch(key);
    // Both watchers are attached after the gallery holds its first image, so they record later
    // changes and not the first build.
    RowSignals rows(gallery->images());
    QSignalSpy rebuilt(gallery.get(), &ImageGalleryNotifier::indexChanged);
    EXPECT_EQ(gallery->positionOf(QStringLiteral("id:local-1")), 0);

    const auto put = [&](const ChatMessageList &list) { data().putRoomMessages(key, list); };
    // A text message and a new blurhash leave the gallery as it was.
    MessageMedia blurred = *pending.media();
    // The blurhash makes the message differ from the stored one without touching what the gallery
    // is built from, so comparing whole messages would cause a needless rebuild.
    blurred.blurhash = QStringLiteral("LEHV6nWB2yk8");
    pending = pending.copyWith({.media = blurred});
    put({message(QStringLiteral("1"), 500), pending, message(QStringLiteral("2"), 2'000)});
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(rows.total(), 0);

    // The server id arrives: the image is keyed by it from now on.
    const ChatMessage sent = pending.copyWith({.mid = 30});
    // The copy has the same media and differs by its server id, so the key alone, going from
    // id:local-1 to m30, has to be enough for a rebuild.
    put({message(QStringLiteral("1"), 500), sent, message(QStringLiteral("2"), 2'000)});
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(gallery->positionOf(QStringLiteral("m30")), 0);
    // The local key must stop working once the server id is known. A position of -1 means that no
    // image has the key.
    EXPECT_EQ(gallery->positionOf(QStringLiteral("id:local-1")), -1);
    EXPECT_EQ(gallery->images()->get(0).value(QStringLiteral("positionKey")).toString(), QStringLiteral("m30"));

    // Two images with one server id: the later one holds the key.
    const ChatMessage twin = image(QStringLiteral("30"), 3'000);
    // Both images map to m30. The index keeps two images but one position for the key, and the
    // later image, at 1, replaces the earlier one at 0.
    put({message(QStringLiteral("1"), 500), sent, twin});
    EXPECT_EQ(rebuilt.count(), 2);
    EXPECT_EQ(gallery->index().images.size(), 2);
    EXPECT_EQ(gallery->positionOf(QStringLiteral("m30")), 1);
    EXPECT_EQ(gallery->images()->count(), 2);
}
