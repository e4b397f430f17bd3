// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Whether an avatar shows the online dot: the uid is online for presence and the server's
/// presence switch is on. No uid (null, or a key that did not parse) shows none.
class PresenceDotState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant uid READ uid WRITE setUid NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
public:
    explicit PresenceDotState(QObject *parent = nullptr);
    [[nodiscard]] QVariant uid() const { return m_uid ? QVariant(*m_uid) : QVariant(); }
    void setUid(const QVariant &uid);
    [[nodiscard]] bool online() const;

signals:
    void changed();

private:
    std::optional<qint64> m_uid;
};

} // namespace pm
