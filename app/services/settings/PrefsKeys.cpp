// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrefsKeys.h"

#include "platform/PreferencesChannel.h"

namespace pm::prefs {

std::optional<bool> asBool(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<double> asDouble(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    default: return std::nullopt;
    }
}

QVariant rawValue(const platform::PreferencesChannel &prefs, QStringView key) { return prefs.value(key.toString()); }

bool rawSet(platform::PreferencesChannel &prefs, QStringView key, const QVariant &value)
{
    return prefs.setValue(key.toString(), value);
}

bool remove(platform::PreferencesChannel &prefs, QStringView key) { return prefs.remove(key.toString()); }

} // namespace pm::prefs
