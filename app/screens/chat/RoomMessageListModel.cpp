// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomMessageListModel.h"

#include "ChatDetailState.h"
#include "core/Json.h"
#include "list/MessageListFormat.h"

namespace pm {

namespace {
/// The file part as the file card reads it (the keys of a server file description).
QVariant fileAttachmentOf(const ChatMessage &m)
{
    if (!m.media())
        return {};
    const MessageMedia &media = *m.media();
    // No hash before the upload gave one: a local path names no file on the server.
    QVariantMap map{{QStringLiteral("hash"), media.fileHash.value_or(QString())},
                    {QStringLiteral("file_name"), media.fileName.value_or(media.fileHash.value_or(media.path))},
                    {QStringLiteral("has_thumb"), media.hasThumb}};
    if (media.fileSize)
        map.insert(QStringLiteral("size"), *media.fileSize);
    if (media.mimeType)
        map.insert(QStringLiteral("mime_type"), *media.mimeType);
    if (media.width)
        map.insert(QStringLiteral("width"), *media.width);
    if (media.height)
        map.insert(QStringLiteral("height"), *media.height);
    if (media.blurhash)
        map.insert(QStringLiteral("blurhash"), *media.blurhash);
    return map;
}
} // namespace

RoomMessageListModel::RoomMessageListModel(QObject *parent)
    : RecordListModel(
        {
            {KeyRole, "key", [](const ChatMessage &m) { return QVariant(m.cacheKey()); }},
            {LocalIdRole, "localId", [](const ChatMessage &m) { return QVariant(m.id()); }},
            {MidRole, "mid", [](const ChatMessage &m) { return optionalVariant(m.mid()); }},
            {SenderUidRole, "senderUid", [](const ChatMessage &m) { return optionalVariant(m.senderUid()); }},
            {SenderNameRole, "senderName", [](const ChatMessage &m) { return optionalVariant(m.senderName()); }},
            {SenderAvatarRole, "senderAvatar", [](const ChatMessage &m) { return optionalVariant(m.senderAvatar()); }},
            {IsMeRole, "isMe", [](const ChatMessage &m) { return QVariant(m.isMe()); }},
            {TextRole, "text", [](const ChatMessage &m) { return QVariant(m.text()); }},
            {TypeRole, "messageType", [](const ChatMessage &m) { return QVariant(textForm(m.type())); }},
            {StatusRole, "status", [](const ChatMessage &m) { return QVariant(textForm(m.status())); }},
            {ContentTypeRole, "contentType", [](const ChatMessage &m) { return QVariant(m.contentType()); }},
            {TimestampRole, "timestampMs", [](const ChatMessage &m) { return QVariant(m.timestampMs()); }},
            {IsDeletedRole, "isDeleted", [](const ChatMessage &m) { return QVariant(m.isDeleted()); }},
            {FileHashRole, "fileHash",
             [](const ChatMessage &m) { return m.media() ? optionalVariant(m.media()->fileHash) : QVariant(); }},
            {ClientMidRole, "clientMid", [](const ChatMessage &m) { return optionalVariant(m.clientMid()); }},
            {FileAttachmentRole, "fileAttachment", [](const ChatMessage &m) { return fileAttachmentOf(m); }},
            {SelectionKeyRole, "selectionKey", [](const ChatMessage &m) { return QVariant(messageSelectionKey(m)); }},
            // The bundle in its stored form, for the forward cards; null without one.
            {MergedForwardRole, "mergedForward",
             [](const ChatMessage &m) {
                 return m.mergedForward() ? json::toVariant(m.mergedForward()->toJson()) : QVariant();
             }},
            {MediaPathRole, "mediaPath",
             [](const ChatMessage &m) { return m.media() ? QVariant(m.media()->path) : QVariant(QString()); }},
            {MediaMimeRole, "mediaMime",
             [](const ChatMessage &m) { return m.media() ? optionalVariant(m.media()->mimeType) : QVariant(); }},
            {MediaDurationRole, "mediaDurationMs",
             [](const ChatMessage &m) { return m.media() ? optionalVariant(m.media()->durationMs) : QVariant(); }},
            {AspectRatioRole, "aspectRatio",
             [](const ChatMessage &m) { return m.media() ? optionalVariant(m.media()->aspectRatio) : QVariant(); }},
            // The bytes are shared, not copied: the row holds the same buffer the message does.
            {InlineBytesRole, "inlineBytes",
             [](const ChatMessage &m) {
                 return m.media() && m.media()->hasBytes() ? QVariant(*m.media()->bytes) : QVariant(QByteArray());
             }},
            // What the bubble shows; the list keeps a pool of rows per kind, so a reused row keeps
            // its body.
            {BodyKindRole, "bodyKind",
             [](const ChatMessage &m) { return QVariant(messagelist::bodyKindName(messagelist::bodyKindOf(m))); }},
        },
        [](const ChatMessage &m) { return m.cacheKey(); }, parent)
{}

} // namespace pm
