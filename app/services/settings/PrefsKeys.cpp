// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrefsKeys.h"

#include "platform/PreferencesChannel.h"

#include <limits>

namespace pm::prefs {

// Stored preference values pass through here between the raw channel and typed code. The
// prefs::get template fetches a QVariant with rawValue and picks one of the as... readers by the
// key's type; prefs::set goes through rawSet. Apart from asTextList, the readers look at the
// stored type first, so the text "true" is no bool and reads as none. The functions hold no state
// of their own.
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

// For example 2.0 reads as 2, 2.5 as none, and NaN fails the range test because any comparison
// with it is false.
std::optional<qint64> asInt(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Outside this range the cast below is undefined.
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != double(qint64(d)))
            return std::nullopt;
        return qint64(d);
    }
    default: return std::nullopt;
    }
}

std::optional<QString> asText(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> asTextList(const QVariant &v)
{
    // Only a missing value gives none here; a type that has no list conversion gives an empty
    // list.
    if (!v.isValid())
        return std::nullopt;
    return v.toStringList();
}

QVariant rawValue(const platform::PreferencesChannel &prefs, QStringView key) { return prefs.value(key.toString()); }

bool rawSet(platform::PreferencesChannel &prefs, QStringView key, const QVariant &value)
{
    return prefs.setValue(key.toString(), value);
}

bool remove(platform::PreferencesChannel &prefs, QStringView key) { return prefs.remove(key.toString()); }

bool contains(const platform::PreferencesChannel &prefs, QStringView key) { return prefs.contains(key.toString()); }

} // namespace pm::prefs
