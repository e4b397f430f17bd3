// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One chat a message can be forwarded to.
struct ForwardTarget {
    QString roomKey; // "U" + uid or "G" + group id
    QString name;
    std::optional<QString> avatarUrl;
    bool isGroup = false;

    bool operator==(const ForwardTarget &) const = default;
};

/// The contacts first, then the group chats, each in the store's order; a room key listed
/// already keeps its first entry. Direct chats with users who are not contacts are left out.
[[nodiscard]] QList<ForwardTarget> forwardCandidates(const QList<ContactEntry> &contacts,
                                                     const QList<ChatRoomSummary> &rooms);

/// The targets whose name, else whose room key, contains the trimmed query in any letter case;
/// every target for an empty query.
[[nodiscard]] QList<ForwardTarget> filterForwardTargets(const QList<ForwardTarget> &targets, const QString &query);

/// What the send request carries for a forwarded message.
struct ForwardContent {
    QString content;
    QString contentType; // "plain" or "file"
    std::optional<QString> fileHash;

    bool operator==(const ForwardContent &) const = default;
};

/// A message with media goes again as its file; a merged forward, or a media message whose file
/// is unknown, cannot be sent again this way (none).
[[nodiscard]] std::optional<ForwardContent> forwardContentOf(const ChatMessage &message);

/// Who forwards: the signed-in account.
struct ForwardSender {
    qint64 uid = 0;
    QString password;
    QString username;
};

/// The copy the target room shows once the server took the forward: sent, by us, pointing back
/// at the original through its forward preview.
[[nodiscard]] ChatMessage forwardedCopy(const ChatMessage &original, const ForwardSender &sender,
                                        std::optional<qint64> mid, const QString &clientMid, qint64 nowMs);

/// The rows of the target list.
class ForwardTargetListModel : public RecordListModel<ForwardTarget> {
public:
    enum Role { RoomKeyRole = Qt::UserRole + 1, NameRole, AvatarUrlRole, IsGroupRole };
    explicit ForwardTargetListModel(QObject *parent = nullptr);
};

} // namespace pm
