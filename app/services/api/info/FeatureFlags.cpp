// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeatureFlags.h"

#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

namespace pm {

namespace {
// Holds the server's feature switches in memory and mirrors them in the preferences as one JSON
// text. loadCached() takes over what an earlier run stored, and update() replaces the switches,
// notifies and writes them back in the same layout. Both get the store from preferences(), which
// turns a missing or unavailable channel into nullptr, and both log such failures and carry on
// with the switches in memory.
platform::PreferencesChannel *preferences()
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return (prefs && prefs->isAvailable()) ? prefs : nullptr;
}
} // namespace

FeatureFlags *FeatureFlags::create(QQmlEngine *, QJSEngine *)
{
    auto *flags = &instance();
    // QML shares the instance that C++ uses; without this mark the engine could delete it on
    // shutdown.
    QJSEngine::setObjectOwnership(flags, QJSEngine::CppOwnership);
    return flags;
}

void FeatureFlags::loadCached()
{
    if (m_cacheLoaded)
        return;
    // Set before reading, so a failed load is not tried again and cacheLoaded() means "attempted",
    // not "found".
    m_cacheLoaded = true;
    auto *store = preferences();
    if (!store) {
        appLogger().error(QStringLiteral("FeatureFlags: load cache failed"), QStringLiteral("preferences unavailable"));
        return;
    }
    if (!prefs::contains(*store, prefs::cachedFeatureFlags))
        return;
    const std::optional<QString> stored = prefs::get(*store, prefs::cachedFeatureFlags);
    if (!stored) {
        // A JSON null reads as nothing stored, as before; another type is a damaged cache.
        if (!store->value(prefs::cachedFeatureFlags.key.toString()).isNull())
            appLogger().error(QStringLiteral("FeatureFlags: load cache failed"),
                              QStringLiteral("cached value is not a text"));
        return;
    }
    const QString text = *stored;
    if (text.isEmpty())
        return;
    QString why;
    const auto decoded = json::parse(text, &why);
    if (!decoded) {
        appLogger().error(QStringLiteral("FeatureFlags: load cache failed"), why);
        return;
    }
    // Valid JSON of another type, such as [] or 3, leaves the switches as they were, without a log
    // entry.
    if (!decoded->is_object())
        return;
    m_features = ServerFeatures::fromJson(*decoded);
    emit changed();
}

void FeatureFlags::update(const ServerFeatures &features)
{
    if (sameAs(features))
        return;
    // Memory and listeners come before the write: if the preferences refuse it, the new switches
    // still hold for this run, and the next start reads the older cache.
    m_features = features;
    emit changed();
    auto *store = preferences();
    if (!store) {
        appLogger().error(QStringLiteral("FeatureFlags: persist failed"), QStringLiteral("preferences unavailable"));
        return;
    }
    if (!prefs::set(*store, prefs::cachedFeatureFlags, json::dumpString(features.toJson())))
        appLogger().error(QStringLiteral("FeatureFlags: persist failed"),
                          QStringLiteral("preferences refused the write"));
}

} // namespace pm
