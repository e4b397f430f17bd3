// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageGalleryNotifier.h"

#include "RoomMessageListModel.h"
#include "RoomMessagesNotifier.h"

namespace pm {

namespace {

// Turns a room's messages into a gallery of its images and tells views when that gallery changes.
// ImageGalleryIndex::build scans the messages into an image list plus a map from position key to
// list index. The notifier builds one index when constructed, then rebuilds on messagesChanged and
// compares the result with the one it holds. Equal galleries are dropped without a signal;
// otherwise the index, the rows of the model and indexChanged follow in that order.
qsizetype bytesLength(const MessageMedia &media) { return media.bytes ? media.bytes->size() : -1; }

} // namespace

bool ImageGalleryIndex::isGalleryImage(const ChatMessage &message)
{
    if (!message.media())
        return false;
    if (message.type() == MessageType::image)
        return true;
    // A file sent as "image/png" counts; one without a mime type becomes an empty string here and
    // fails the prefix test.
    return message.type() == MessageType::file
        && message.media()->mimeType.value_or(QString()).startsWith(QLatin1String("image/"));
}

QString ImageGalleryIndex::positionKey(const ChatMessage &message)
{
    // Server id 42 gives "m42", an unsent message with local id "a1" gives "id:a1"; the prefixes
    // keep the two kinds of id from colliding.
    return message.mid() ? QStringLiteral("m%1").arg(*message.mid()) : QStringLiteral("id:") + message.id();
}

ImageGalleryIndex ImageGalleryIndex::build(const ChatMessageList &messages)
{
    ImageGalleryIndex index;
    // The limit counts messages of every type, not images: 3000 are still scanned, 3001 are not.
    if (messages.size() > kMaxScannedMessages) {
        index.overLimit = true;
        return index;
    }
    for (const ChatMessage &message : messages) {
        if (!isGalleryImage(message))
            continue;
        // Only a message still waiting to be sent was made here: its local path may be read.
        GalleryImage image{positionKey(message), message.id(),           message.mid(),
                           *message.media(),     message.media()->bytes, !message.mid()};
        // A later image with the same server id takes the key.
        index.positions.insert(image.positionKey, int(index.images.size()));
        // Appended after the insert above, which needs the list size before it grows (the first
        // image gets 0) and the key before the move takes it.
        index.images.append(std::move(image));
    }
    return index;
}

bool ImageGalleryIndex::sameImages(const ImageGalleryIndex &other) const
{
    // Two empty galleries still differ when just one is over the limit, so crossing it reaches
    // views bound to overLimit.
    if (overLimit != other.overLimit || images.size() != other.images.size())
        return false;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const GalleryImage &a = images.at(i);
        const GalleryImage &b = other.images.at(i);
        // Absent bytes count as -1, so an empty buffer of length 0 differs from none.
        if (a.localId != b.localId || a.mid != b.mid || bytesLength(a.media) != bytesLength(b.media))
            return false;
    }
    return true;
}

GalleryImageListModel::GalleryImageListModel(QObject *parent)
    : RecordListModel(
        {
            {PositionKeyRole, "positionKey", [](const GalleryImage &i) { return QVariant(i.positionKey); }},
            {MidRole, "mid", [](const GalleryImage &i) { return optionalVariant(i.mid); }},
            {FileHashRole, "fileHash", [](const GalleryImage &i) { return optionalVariant(i.media.fileHash); }},
            {PathRole, "path", [](const GalleryImage &i) { return QVariant(i.media.path); }},
            {FileNameRole, "fileName", [](const GalleryImage &i) { return optionalVariant(i.media.fileName); }},
            {MimeTypeRole, "mimeType", [](const GalleryImage &i) { return optionalVariant(i.media.mimeType); }},
        },
        {}, parent)
{}

// The base is initialised before m_messages, so roomKey is read before the handle is moved away;
// m_index then builds from the moved handle and relies on m_messages being declared first.
ImageGalleryNotifier::ImageGalleryNotifier(HolderHandle<RoomMessagesNotifier> messages, QObject *parent)
    : RoomHolder(messages->roomKey(), parent), m_messages(std::move(messages)),
      m_index(ImageGalleryIndex::build(m_messages->messages()))
{
    m_images.setRows(m_index.images);
    connect(m_messages.get(), &RoomMessagesNotifier::messagesChanged, this, &ImageGalleryNotifier::rebuild);
}

ImageGalleryNotifier::~ImageGalleryNotifier() { release(); }

void ImageGalleryNotifier::release()
{
    // A dropped handle calls release and the destructor calls it again later; the second call ends
    // here.
    if (!m_messages)
        return;
    // Comes before the reset, which may drop the last handle to the messages.
    disconnect(m_messages.get(), nullptr, this, nullptr);
    m_messages.reset();
}

void ImageGalleryNotifier::rebuild()
{
    if (!m_messages)
        return;
    ImageGalleryIndex next = ImageGalleryIndex::build(m_messages->messages());
    if (next.sameImages(m_index))
        return;
    m_index = std::move(next);
    // The rows are replaced before the signal, so a slot finds index and model in agreement.
    m_images.setRows(m_index.images);
    emit indexChanged();
}

} // namespace pm
