// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/settings/SettingsKeys.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <type_traits>

namespace pm::platform {
class PreferencesChannel;
}

// The keys the app keeps in the preferences file beside the user settings (those are in
// SettingsKeys.h and read through SettingsStore): flags and facts the app writes itself.
//   prefs::get(channel, prefs::windowWidth)          // nullopt unless a number is stored
//   prefs::set(channel, prefs::isFirstLaunch, false)
namespace pm::prefs {

/// A key and the one type its value is stored as.
template <typename T>
struct Pref {
    QStringView key;
};

inline constexpr Pref<bool> isFirstLaunch{u"isFirstLaunch"};
inline constexpr Pref<bool> wasInTray{u"was_in_tray"};
inline constexpr Pref<double> windowX{u"window_x"};
inline constexpr Pref<double> windowY{u"window_y"};
inline constexpr Pref<double> windowWidth{u"window_width"};
inline constexpr Pref<double> windowHeight{u"window_height"};
inline constexpr Pref<bool> windowMaximized{u"window_maximized"};

/// A stored value as T, or nullopt for none or a value of another type; numbers of any kind
/// read as double.
[[nodiscard]] std::optional<bool> asBool(const QVariant &v);
[[nodiscard]] std::optional<double> asDouble(const QVariant &v);

[[nodiscard]] QVariant rawValue(const platform::PreferencesChannel &prefs, QStringView key);
bool rawSet(platform::PreferencesChannel &prefs, QStringView key, const QVariant &value);
bool remove(platform::PreferencesChannel &prefs, QStringView key);

template <typename T>
[[nodiscard]] std::optional<T> get(const platform::PreferencesChannel &prefs, const Pref<T> &pref)
{
    const QVariant v = rawValue(prefs, pref.key);
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, double>, "a reader for this type is still to come");
    if constexpr (std::is_same_v<T, bool>)
        return asBool(v);
    else
        return asDouble(v);
}

/// False when the store refused the value.
template <typename T>
bool set(platform::PreferencesChannel &prefs, const Pref<T> &pref, const T &value)
{
    return rawSet(prefs, pref.key, QVariant::fromValue(value));
}

template <typename T>
bool remove(platform::PreferencesChannel &prefs, const Pref<T> &pref)
{
    return remove(prefs, pref.key);
}

/// A user setting read straight from the preferences file, for the start-up steps that run
/// before the settings store is loaded (the single-instance check); SettingsStore::get otherwise.
template <typename T>
[[nodiscard]] T getEarly(const platform::PreferencesChannel &prefs, const settings::Setting<T> &setting)
{
    return get(prefs, Pref<T>{setting.key}).value_or(setting.fallback);
}

} // namespace pm::prefs
