// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/settings/SettingsKeys.h"

#include <QString>
#include <QStringList>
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

// Who was signed in (the secrets themselves are in the keychain under the names below).
inline constexpr Pref<qint64> authUid{u"auth_uid"};
inline constexpr Pref<QString> authUsername{u"auth_username"};
/// The user name of the last sign-in, kept across a sign-out for the sign-in screen (no secret).
inline constexpr Pref<QString> lastSignInName{u"last_sign_in_name"};
inline constexpr Pref<qint64> authTokenExpiresAt{u"auth_token_expires_at"};
inline constexpr Pref<qint64> authRefreshExpiresAt{u"auth_refresh_expires_at"};
/// Set (true) when a sign-out could not remove the secrets from the keychain; holds no secret.
inline constexpr Pref<bool> authSecretsPendingRemoval{u"auth_secrets_pending_removal"};
/// Clear copies an older version kept of the keychain's secrets; read only to move them out.
inline constexpr Pref<QString> legacyAuthToken{u"auth_token"};
inline constexpr Pref<QString> legacyAuthRefreshToken{u"auth_refresh_token"};
inline constexpr Pref<QString> legacyAuthPassword{u"auth_password"};

// The app lock's master password (salted hash, never the password) and its failure count.
inline constexpr Pref<QString> lockSalt{u"lock_salt"};
inline constexpr Pref<QString> lockHash{u"lock_hash"};
inline constexpr Pref<bool> lockBiometricEnabled{u"lock_biometric_enabled"};
inline constexpr Pref<qint64> lockFailedAttempts{u"lock_failed_attempts"};
inline constexpr Pref<qint64> lockRetryAt{u"lock_retry_at"};

/// The server's feature switches as JSON text, for the next start.
inline constexpr Pref<QString> cachedFeatureFlags{u"cached_feature_flags"};
inline constexpr Pref<QString> deviceInstallId{u"device_install_id"};
/// The recently used stickers: a JSON array, newest first (the sticker panel's recent tab).
inline constexpr Pref<QString> recentStickers{u"recent_stickers"};
// The About page's easter egg: how often the app name was tapped.
inline constexpr Pref<qint64> easterEggTapCount{u"easter_egg_tap_count"};

/// A stored value as T, or nullopt for none or a value of another type; numbers of any kind
/// read as double.
[[nodiscard]] std::optional<bool> asBool(const QVariant &v);
[[nodiscard]] std::optional<double> asDouble(const QVariant &v);
/// Whole numbers only: an integral double reads as its number, a fraction or a value past
/// qint64 as none.
[[nodiscard]] std::optional<qint64> asInt(const QVariant &v);
[[nodiscard]] std::optional<QString> asText(const QVariant &v);
/// A list of texts, by the toolkit's own conversion (a list of JSON values reads as their texts).
[[nodiscard]] std::optional<QStringList> asTextList(const QVariant &v);

[[nodiscard]] QVariant rawValue(const platform::PreferencesChannel &prefs, QStringView key);
bool rawSet(platform::PreferencesChannel &prefs, QStringView key, const QVariant &value);
bool remove(platform::PreferencesChannel &prefs, QStringView key);
[[nodiscard]] bool contains(const platform::PreferencesChannel &prefs, QStringView key);

template <typename T>
[[nodiscard]] std::optional<T> get(const platform::PreferencesChannel &prefs, const Pref<T> &pref)
{
    const QVariant v = rawValue(prefs, pref.key);
    static_assert(
        std::is_same_v<
            T,
            bool> || std::is_same_v<T, double> || std::is_same_v<T, qint64> || std::is_same_v<T, QString> || std::is_same_v<T, QStringList>,
        "a reader for this type is still to come");
    if constexpr (std::is_same_v<T, bool>)
        return asBool(v);
    else if constexpr (std::is_same_v<T, double>)
        return asDouble(v);
    else if constexpr (std::is_same_v<T, qint64>)
        return asInt(v);
    else if constexpr (std::is_same_v<T, QString>)
        return asText(v);
    else
        return asTextList(v);
}

/// Whether anything is stored under the key, of whatever type.
template <typename T>
[[nodiscard]] bool contains(const platform::PreferencesChannel &prefs, const Pref<T> &pref)
{
    return contains(prefs, pref.key);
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
