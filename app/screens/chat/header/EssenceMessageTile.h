// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// What one row of a group's essence list shows: {mid, name, time, body, muted, avatarUrl}.
/// The name is the message's sender name, else the cached profile's (another user) or the own
/// profile's name or "You"; the body the text, else the media's file name or "Essence", else the
/// mid until the message is known, else "Message recalled".
[[nodiscard]] QVariantMap essenceTileRow(qint64 mid, const std::optional<ChatMessage> &message, qint64 nowMs);

/// For QML: EssenceTiles.row(mid, message) with the message as the chat screen hands it on, or
/// null; EssenceTiles.texts for the button's tooltip.
class EssenceTiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit EssenceTiles(QObject *parent = nullptr);
    [[nodiscard]] QVariantMap texts() const;
    /// The row of a message of the room's cache, looked up by mid; the mid alone when there is none.
    Q_INVOKABLE QVariantMap row(const QString &roomKey, qint64 mid) const;

signals:
    void textsChanged();
};

} // namespace pm
