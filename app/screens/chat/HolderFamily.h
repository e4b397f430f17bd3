// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QJSEngine>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pm {

/// What every per-room holder has: its key, and a way to stop listening to its sources the
/// moment its last user lets go (it is deleted only later, from the event loop).
class RoomHolder : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString roomKey READ roomKey CONSTANT)
public:
    explicit RoomHolder(QString roomKey, QObject *parent = nullptr) : QObject(parent), m_roomKey(std::move(roomKey)) {}
    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    virtual void release() {}

private:
    const QString m_roomKey;
};

/// A C++ user's hold on one member; the member lives while any handle to it does.
template <class H>
using HolderHandle = std::shared_ptr<H>;

/// One holder per key, created by the first watch and dropped when the last handle goes.
/// Handles may outlive the family (a view torn down after the services): the drop then only
/// releases the holder.
template <class H>
class HolderFamily {
public:
    using Make = std::function<H *(const QString &key)>;

    HolderFamily(QString debugName, Make make) : m_debugName(std::move(debugName)), m_make(std::move(make)) {}
    HolderFamily(const HolderFamily &) = delete;
    HolderFamily &operator=(const HolderFamily &) = delete;

    [[nodiscard]] const QString &debugName() const { return m_debugName; }

    /// The key's member, created when nothing holds it yet.
    HolderHandle<H> watch(const QString &key)
    {
        if (HolderHandle<H> live = peek(key))
            return live;
        H *holder = m_make(key);
        // Views only borrow it: the family decides when it goes.
        QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
        std::weak_ptr<Members> members = m_members;
        HolderHandle<H> handle(holder, [members, key](H *dropped) {
            if (const std::shared_ptr<Members> alive = members.lock()) {
                const auto it = alive->find(key);
                if (it != alive->end() && it->expired())
                    alive->erase(it);
            }
            dropped->release();
            // Not at once: the last user may let go from inside one of the holder's own signals.
            dropped->deleteLater();
        });
        m_members->insert(key, handle);
        return handle;
    }

    /// The member something keeps alive, else none; never creates one.
    [[nodiscard]] HolderHandle<H> peek(const QString &key) const { return m_members->value(key).lock(); }
    [[nodiscard]] bool contains(const QString &key) const { return peek(key) != nullptr; }
    [[nodiscard]] int size() const { return int(m_members->size()); }

private:
    using Members = QHash<QString, std::weak_ptr<H>>;
    const QString m_debugName;
    const Make m_make;
    const std::shared_ptr<Members> m_members = std::make_shared<Members>();
};

} // namespace pm
