// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"
#include "models/RoomRecords.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

/// "HH:mm" under a day ago, "MM/dd HH:mm" under 366 days, else "yyyy/MM/dd HH:mm", local time.
[[nodiscard]] QString pinTimeLabel(qint64 nowMs, qint64 thenMs);

/// The pinned messages sheet of a group: the pins the chat screen held when it opened, each
/// with its message once known. Messages of the room's cache come at once; the others are
/// looked up one pin after another, and nothing more lands once the sheet is gone.
class PinnedMessagesSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The chat screen's pinnedSheet(): {roomKey, pins: [{pinId, mid, pinnedByUid, createdAt}], mayManage}.
    Q_PROPERTY(QVariantMap source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    /// {pinId, mid, sender, time, body, attachment (bool), pinnedBy} per pin, in order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    /// The lookups of missing messages have ended.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
public:
    explicit PinnedMessagesSheetState(QObject *parent = nullptr);
    ~PinnedMessagesSheetState() override;

    void classBegin() override {}
    void componentComplete() override;

    [[nodiscard]] QVariantMap source() const { return m_source; }
    void setSource(const QVariantMap &source);
    [[nodiscard]] bool canManage() const { return m_canManage; }
    [[nodiscard]] const QList<PinnedMessage> &pins() const { return m_pins; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool hasMessage(qint64 mid) const { return m_messages.contains(mid); }

    /// The sheet closed: lookups still under way land nowhere.
    Q_INVOKABLE void stop();
    /// The map from the room's cache, then each missing pin's message in turn.
    QCoro::Task<void> loadMessages();

signals:
    void changed();

private:
    void restart();
    QVariantMap m_source;
    QString m_roomKey;
    QList<PinnedMessage> m_pins;
    bool m_canManage = false;
    bool m_loaded = false;
    bool m_started = false;
    QHash<qint64, ChatMessage> m_messages;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
