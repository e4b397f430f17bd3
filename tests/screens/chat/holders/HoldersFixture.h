// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatDataFixture.h"
#include "screens/chat/RoomStateRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace pm::test {

/// The model tester and the row signals of one list, watched from before the first change.
struct RowSignals {
    explicit RowSignals(QAbstractItemModel *model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal),
          changed(model, &QAbstractItemModel::dataChanged), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), moved(model, &QAbstractItemModel::rowsMoved),
          resets(model, &QAbstractItemModel::modelReset)
    {}
    [[nodiscard]] int total() const
    {
        return int(changed.count() + inserted.count() + removed.count() + moved.count() + resets.count());
    }
    void clear()
    {
        changed.clear();
        inserted.clear();
        removed.clear();
        moved.clear();
        resets.clear();
    }
    QAbstractItemModelTester tester;
    QSignalSpy changed, inserted, removed, moved, resets;
};

class HoldersTest : public ChatDataTest {
protected:
    static RoomStateRegistry &registry() { return RoomStateRegistry::instance(); }

    /// An image message; with bytes it is one picked here and held in memory.
    static ChatMessage image(const QString &id, qint64 timestampMs, std::optional<QByteArray> bytes = std::nullopt)
    {
        MessageMedia media;
        media.path = QStringLiteral("hash-") + id;
        media.fileHash = media.path;
        media.bytes = std::move(bytes);
        return message(id, timestampMs).copyWith({.type = MessageType::image, .media = media});
    }
    /// The same message as a new object.
    static ChatMessage rebuilt(const ChatMessage &m) { return ChatMessage(m.data()); }
    static ChatMessageList messages(int count, qint64 firstMid = 1)
    {
        ChatMessageList out;
        for (int i = 0; i < count; ++i)
            out << message(QString::number(firstMid + i), 1'000 * (firstMid + i));
        return out;
    }
};

} // namespace pm::test
