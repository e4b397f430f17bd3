// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageListFormat.h"
#include "models/ChatMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

class ChatDetailState;

/// What the message list works out over its rows and keeps for them. Rows are delegates that the
/// list recycles, so what depends on the neighbours (the sender header, the read receipt) and
/// what must outlive a delegate (a played entrance, revealed spoilers) lives here, keyed by the
/// message. The facts are worked out again lazily after every change; `revision` tells the rows.
class MessageListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ChatDetailState *chat READ chat WRITE setChat NOTIFY chatChanged)
    /// "bubble", "compact" or "column", following the setting live.
    Q_PROPERTY(QString displayStyle READ displayStyle NOTIFY displayStyleChanged)
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY displayStyleChanged)
    Q_PROPERTY(bool readReceiptsEnabled READ readReceiptsEnabled NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY revisionChanged)
    /// The signed-in user's avatar, for own rows of the column style without one.
    Q_PROPERTY(QString ownAvatar READ ownAvatar NOTIFY revisionChanged)
public:
    explicit MessageListState(QObject *parent = nullptr);
    ~MessageListState() override;

    [[nodiscard]] ChatDetailState *chat() const { return m_chat; }
    void setChat(ChatDetailState *chat);
    [[nodiscard]] QString displayStyle() const { return messagelist::displayStyleName(m_style); }
    [[nodiscard]] bool markdownEnabled() const { return m_markdown; }
    [[nodiscard]] bool readReceiptsEnabled() const;
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString ownAvatar() const;

    /// The row of this cache key: {showHeader, time, receipt (or null), failure, senderLabel,
    /// compactLabel, nameColor, bodyKind, textKind, quote (or null), canDeleteUnsent, pinned,
    /// essence}; empty for a key the list does not hold.
    Q_INVOKABLE [[nodiscard]] QVariantMap facts(const QString &key);
    /// {sender, time, text, progress} of a peer's upload placeholder.
    Q_INVOKABLE [[nodiscard]] QVariantMap placeholderFacts(const QVariantMap &placeholder) const;
    /// True once for a message that just arrived: its row plays the entrance, and no later row
    /// of the same message does (a style switch or a recycled delegate never replays it).
    Q_INVOKABLE bool takeEntrance(const QString &selectionKey);
    Q_INVOKABLE [[nodiscard]] bool spoilersRevealed(const QString &key) const { return m_revealed.contains(key); }
    Q_INVOKABLE void setSpoilersRevealed(const QString &key, bool revealed);

    /// Worked out for the whole list: the messages oldest first (a mid listed twice only once).
    [[nodiscard]] const QList<ChatMessage> &rows();
    [[nodiscard]] int receiptIndex();
    /// The messages changed: the rows are built again on the next read.
    void invalidate();

signals:
    void chatChanged();
    void displayStyleChanged();
    void revisionChanged();

private:
    void readSettings();
    void rebuild();
    void rebuildIfStale();
    /// What the read receipts rest on changed (read marks, the setting, the kind of room).
    void invalidateReceipts();
    /// Only the facts the rows read changed: each row asks again, over the rows as they are.
    void refreshFacts();
    [[nodiscard]] messagelist::ReadFacts readFacts() const;

    QPointer<ChatDetailState> m_chat;
    QList<QMetaObject::Connection> m_chatConnections;
    messagelist::DisplayStyle m_style = messagelist::DisplayStyle::bubble;
    bool m_markdown = true;
    int m_revision = 0;
    bool m_stale = true;
    bool m_receiptStale = true;
    QList<ChatMessage> m_rows;
    QHash<QString, int> m_indexByKey;
    int m_receiptIndex = -1;
    QSet<QString> m_entrancesTaken;
    QSet<QString> m_revealed;
};

} // namespace pm
