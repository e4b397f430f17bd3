// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HolderFamily.h"
#include "core/RecordListModel.h"
#include "models/ChatMessage.h"
#include "services/media/ImageGallery.h"

#include <QHash>

namespace pm {

class RoomMessagesNotifier;

/// The images of one room in message order, and where each image message stands among them.
struct ImageGalleryIndex {
    QList<GalleryImage> images;
    QHash<QString, int> positions;
    bool overLimit = false; // the room holds too many messages to scan: an empty gallery

    /// Rooms with more messages than this get an empty gallery.
    static constexpr int kMaxScannedMessages = 3000;

    [[nodiscard]] static ImageGalleryIndex build(const ChatMessageList &messages);
    [[nodiscard]] static bool isGalleryImage(const ChatMessage &message);
    [[nodiscard]] static QString positionKey(const ChatMessage &message);
    /// What a rebuild must follow: the images, their ids and their in-memory byte lengths.
    [[nodiscard]] bool sameImages(const ImageGalleryIndex &other) const;
};

class GalleryImageListModel : public RecordListModel<GalleryImage> {
public:
    enum Role { PositionKeyRole = Qt::UserRole + 1, MidRole, FileHashRole, PathRole, FileNameRole, MimeTypeRole };
    explicit GalleryImageListModel(QObject *parent = nullptr);
};

/// The gallery of one room, built from the room's messages as the screen shows them and built
/// again only when its images change, so a new text message leaves it alone.
class ImageGalleryNotifier : public RoomHolder {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("watched through ImageGalleryWatch")
    Q_PROPERTY(pm::ListModelBase *images READ images CONSTANT)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY indexChanged)
public:
    ImageGalleryNotifier(HolderHandle<RoomMessagesNotifier> messages, QObject *parent = nullptr);
    ~ImageGalleryNotifier() override;

    [[nodiscard]] const ImageGalleryIndex &index() const { return m_index; }
    [[nodiscard]] ListModelBase *images() { return &m_images; }
    [[nodiscard]] bool overLimit() const { return m_index.overLimit; }
    /// The image message's place in the gallery, -1 when it has none.
    Q_INVOKABLE [[nodiscard]] int positionOf(const QString &positionKey) const
    {
        return m_index.positions.value(positionKey, -1);
    }
    /// The images as the viewer takes them (a GalleryImageList).
    Q_INVOKABLE [[nodiscard]] QVariant galleryImages() const { return QVariant::fromValue(m_index.images); }

    /// Lets go of the room's messages.
    void release() override;

signals:
    void indexChanged();

private:
    void rebuild();

    HolderHandle<RoomMessagesNotifier> m_messages;
    ImageGalleryIndex m_index;
    GalleryImageListModel m_images;
};

} // namespace pm
