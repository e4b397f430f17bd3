// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ChatMessage.h"

namespace pm {

/// A role's value that may be absent: null in QML then.
template <typename V>
QVariant optionalVariant(const std::optional<V> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

/// A room's messages as its message list shows them, oldest first, one row per cache key.
class RoomMessageListModel : public RecordListModel<ChatMessage> {
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LocalIdRole,
        MidRole,
        SenderUidRole,
        SenderNameRole,
        SenderAvatarRole,
        IsMeRole,
        TextRole,
        TypeRole,
        StatusRole,
        ContentTypeRole,
        TimestampRole,
        IsDeletedRole,
        FileHashRole,
        ClientMidRole,
        FileAttachmentRole,
        SelectionKeyRole,
        MergedForwardRole,
        MediaPathRole,
        MediaMimeRole,
        MediaDurationRole,
        AspectRatioRole,
        InlineBytesRole,
        BodyKindRole,
    };
    explicit RoomMessageListModel(QObject *parent = nullptr);
};

} // namespace pm
