// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformRegistry.h"

#include "core/Log.h"

namespace pm::platform {

// Registrars pass channels to the registry, which owns them in a list and indexes them by name
// with raw pointers, so both must change together. The plug-in key serves only the duplicate
// warning. Nothing here locks.
void PluginRegistrar::registerChannel(std::unique_ptr<PlatformChannel> channel)
{
    m_registry.add(m_key, std::move(channel));
}

PlatformRegistry &PlatformRegistry::instance()
{
    // Never deleted, so the channels are not destroyed during static teardown at exit.
    static PlatformRegistry *registry = new PlatformRegistry();
    return *registry;
}

PluginRegistrar &PlatformRegistry::registrarForPlugin(const QString &pluginKey)
{
    // Each registrar has its own heap allocation, so the returned reference survives vector
    // growth; asking twice for one key lists it twice.
    m_registrars.push_back(std::make_unique<PluginRegistrar>(*this, pluginKey));
    return *m_registrars.back();
}

void PlatformRegistry::add(const QString &pluginKey, std::unique_ptr<PlatformChannel> channel)
{
    if (!channel)
        return;
    const QString name = channel->name();
    if (m_byName.contains(name)) {
        appLogger().warning(QStringLiteral("PlatformRegistry: channel %1 registered twice (by %2); keeping the first")
                                .arg(name, pluginKey));
        // The refused channel is destroyed on return, so pointers its creator kept dangle.
        return;
    }
    m_byName.insert(name, channel.get());
    m_channels.push_back(std::move(channel));
}

PlatformChannel *PlatformRegistry::channel(const QString &name) const { return m_byName.value(name, nullptr); }

QStringList PlatformRegistry::pluginKeys() const
{
    QStringList keys;
    for (const auto &r : m_registrars)
        keys.append(r->pluginKey());
    return keys;
}

QStringList PlatformRegistry::channelNames() const
{
    QStringList names;
    for (const auto &c : m_channels)
        names.append(c->name());
    return names;
}

void PlatformRegistry::clear()
{
    m_byName.clear();
    m_channels.clear();
    m_registrars.clear();
}

} // namespace pm::platform
