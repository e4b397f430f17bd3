// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace pm::platform {

class PlatformRegistry;

/// Handed to one plug-in so it can register its channels under its own key.
class PluginRegistrar {
public:
    PluginRegistrar(PlatformRegistry &registry, QString pluginKey) : m_registry(registry), m_key(std::move(pluginKey))
    {}
    [[nodiscard]] const QString &pluginKey() const { return m_key; }
    /// The registry owns the channel for the life of the process.
    void registerChannel(std::unique_ptr<PlatformChannel> channel);

private:
    PlatformRegistry &m_registry;
    QString m_key;
};

/// Channel names → platform services. The runner fills it before the app starts; the app looks up by name.
class PlatformRegistry {
public:
    static PlatformRegistry &instance();

    /// Asks for the registrar of one plug-in; keys are recorded in the order they were asked for.
    PluginRegistrar &registrarForPlugin(const QString &pluginKey);

    [[nodiscard]] PlatformChannel *channel(const QString &name) const;
    template <class T>
    [[nodiscard]] T *get(const QString &name) const
    {
        return qobject_cast<T *>(channel(name));
    }

    [[nodiscard]] QStringList pluginKeys() const;   // in request order
    [[nodiscard]] QStringList channelNames() const; // in registration order

    /// Tests: drop everything so the next test registers afresh.
    void clear();

private:
    friend class PluginRegistrar;
    void add(const QString &pluginKey, std::unique_ptr<PlatformChannel> channel);

    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<std::unique_ptr<PlatformChannel>> m_channels;
    QHash<QString, PlatformChannel *> m_byName;
};

/// Shorthand: pm::platform::channel<PreferencesChannel>(kPreferencesChannel).
template <class T>
T *channel(const QString &name)
{
    return PlatformRegistry::instance().get<T>(name);
}

} // namespace pm::platform
