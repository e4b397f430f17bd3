// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionSettings.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

namespace pm::session_settings {

namespace {
platform::PreferencesChannel *prefs()
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return p && p->isAvailable() ? p : nullptr;
}
} // namespace

bool getBool(const QString &key, bool fallback)
{
    auto *p = prefs();
    const QVariant v = p ? p->value(key) : QVariant();
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QString getText(const QString &key)
{
    auto *p = prefs();
    const QVariant v = p ? p->value(key) : QVariant();
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

std::optional<Json> getJson(const QString &key)
{
    const QString text = getText(key);
    if (text.isEmpty())
        return std::nullopt;
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

void setText(const QString &key, const QString &value)
{
    auto *p = prefs();
    if (!p || !p->setValue(key, value))
        appLogger().warning(QStringLiteral("Session settings: writing ") + key + QStringLiteral(" failed"));
}

void setJson(const QString &key, const Json &object) { setText(key, json::dumpString(object)); }

} // namespace pm::session_settings
