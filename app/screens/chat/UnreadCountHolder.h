// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HolderFamily.h"
#include "models/RoomRecords.h"
#include "services/realtime/ChatDataListeners.h"

#include <QPointer>

#include <optional>

namespace pm {

class ChatDataService;

/// One room's unread count, worked out again on every change notice of the chat store while
/// something watches it.
class UnreadCountHolder : public RoomHolder {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("watched through UnreadCountWatch")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit UnreadCountHolder(const QString &roomKey, QObject *parent = nullptr);
    ~UnreadCountHolder() override;

    [[nodiscard]] int count() const { return m_count; }
    void release() override;

    /// The unread counts of every row with this key added up; 0 without one.
    [[nodiscard]] static qint64 unreadCountOf(const QList<ChatRoomSummary> &rooms, const QString &roomKey);

signals:
    void countChanged();

private:
    void recompute();
    [[nodiscard]] int currentCount() const;

    QPointer<ChatDataService> m_data;
    std::optional<ListenerId> m_listener;
    int m_count = 0;
};

} // namespace pm
