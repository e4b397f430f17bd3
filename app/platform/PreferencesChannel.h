// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QStringList>
#include <QVariant>

namespace pm::platform {

/// Key-value preferences: booleans, 64-bit integers, doubles, texts and text lists.
/// Reads are served from memory. A store may finish a write after it returns, in order, the newest
/// state last; flush() waits for them.
class PreferencesChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    /// Invalid QVariant when absent.
    [[nodiscard]] virtual QVariant value(const QString &key) const = 0;
    [[nodiscard]] virtual bool contains(const QString &key) const = 0;
    [[nodiscard]] virtual QStringList keys() const = 0;
    /// False when the value could not be stored (type not supported, disk error).
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
    virtual bool clear() = 0;
    /// The JSON file holding the keys, or empty on a store that keeps none. The file is current:
    /// writes still under way finish first.
    [[nodiscard]] virtual QString filePath() const = 0;
    /// Returns once every write so far has reached the backing store (or failed).
    virtual void flush() const {}
    /// Forgets what is in memory and reads the backing store again.
    virtual void reload() = 0;

signals:
    void valueChanged(const QString &key);
};

} // namespace pm::platform
