// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeatureFlags.h"

#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

namespace pm {

namespace {
platform::PreferencesChannel *preferences()
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return (prefs && prefs->isAvailable()) ? prefs : nullptr;
}
} // namespace

FeatureFlags *FeatureFlags::create(QQmlEngine *, QJSEngine *)
{
    auto *flags = &instance();
    QJSEngine::setObjectOwnership(flags, QJSEngine::CppOwnership);
    return flags;
}

void FeatureFlags::loadCached()
{
    if (m_cacheLoaded)
        return;
    m_cacheLoaded = true;
    auto *prefs = preferences();
    if (!prefs) {
        appLogger().error(QStringLiteral("FeatureFlags: load cache failed"), QStringLiteral("preferences unavailable"));
        return;
    }
    const QVariant stored = prefs->value(QLatin1String(kCacheKey));
    if (!stored.isValid() || stored.isNull())
        return;
    if (stored.typeId() != QMetaType::QString) {
        appLogger().error(QStringLiteral("FeatureFlags: load cache failed"), QStringLiteral("cached value is not a text"));
        return;
    }
    const QString text = stored.toString();
    if (text.isEmpty())
        return;
    QString why;
    const auto decoded = json::parse(text, &why);
    if (!decoded) {
        appLogger().error(QStringLiteral("FeatureFlags: load cache failed"), why);
        return;
    }
    if (!decoded->is_object())
        return;
    m_features = ServerFeatures::fromJson(*decoded);
    emit changed();
}

void FeatureFlags::update(const ServerFeatures &features)
{
    if (sameAs(features))
        return;
    m_features = features;
    emit changed();
    auto *prefs = preferences();
    if (!prefs) {
        appLogger().error(QStringLiteral("FeatureFlags: persist failed"), QStringLiteral("preferences unavailable"));
        return;
    }
    if (!prefs->setValue(QLatin1String(kCacheKey), json::dumpString(features.toJson())))
        appLogger().error(QStringLiteral("FeatureFlags: persist failed"), QStringLiteral("preferences refused the write"));
}

} // namespace pm
