// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm {

namespace platform {
class PreferencesChannel;
}

/// The saved description of one server. Ports are kept as the texts the user typed.
struct ServerEntry {
    QString displayName;
    QString address;
    QString apiPort;
    QString tcpPort;
    bool useHttps = false;
    bool tryWss = false;
    bool autoDetectTcpPort = true;

    /// nullopt when a member has the wrong JSON type (a number for a port, say).
    [[nodiscard]] static std::optional<ServerEntry> fromJson(const Json &object);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const ServerEntry &, const ServerEntry &) = default;
};

/// Plain preference keys of the server list.
namespace serverkeys {
inline const QString kServersV2 = QStringLiteral("serversV2");
inline const QString kSelectedIndex = QStringLiteral("selectedServerIndex");
inline const QString kLegacyServers = QStringLiteral("servers");
} // namespace serverkeys

inline const QString kDefaultServerHost = QStringLiteral("chat.pellmar.net");
inline const QString kDefaultApiPort = QStringLiteral("7001");
inline const QString kDefaultTcpPort = QStringLiteral("21474");

/// The list shown while nothing is saved; never written until the user changes it.
[[nodiscard]] QList<ServerEntry> builtInServerList();

/// The stored server list as the server list screen reads it.
struct StoredServers {
    QList<ServerEntry> entries;
    int selectedIndex = 0;
    bool fromStore = false; // false: the built-in list, nothing saved
    bool migrated = false;  // the older URL list was turned into entries and saved
};

namespace serverstore {

/// Reads `serversV2` (skipping, with a warning, an element that cannot be read), else migrates
/// the older `servers` URL list once and saves it, else gives the built-in list unsaved.
[[nodiscard]] StoredServers load(platform::PreferencesChannel *prefs);
/// Writes `serversV2` (compact JSON texts) and `selectedServerIndex`.
bool save(platform::PreferencesChannel *prefs, const QList<ServerEntry> &entries, int selectedIndex);
/// The entry of the older URL list's text.
[[nodiscard]] ServerEntry migrateLegacyUrl(const QString &url);

/// The selected entry: `serversV2` at the clamped `selectedServerIndex`; nullopt without a list.
/// Throws std::runtime_error when that element cannot be decoded.
[[nodiscard]] std::optional<ServerEntry> selected(platform::PreferencesChannel *prefs);

} // namespace serverstore
} // namespace pm
