// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerEntry.h"

#include "services/settings/PrefsKeys.h"

#include "core/Json.h"
#include "core/Log.h"
#include "platform/PreferencesChannel.h"

#include <QUrl>

#include <stdexcept>

namespace pm {

namespace {

// Missing or null gives the fallback; another JSON type fails the whole read.
template <typename T>
bool readMember(const Json &object, const char *key, T &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!it->is_string())
            return false;
        out = QString::fromStdString(it->template get<std::string>());
    } else {
        if (!it->is_boolean())
            return false;
        out = it->template get<bool>();
    }
    return true;
}

// Typed over the names in serverkeys, which the tests and the server list screen write by.
const prefs::Pref<QStringList> kServersV2{serverkeys::kServersV2};
const prefs::Pref<qint64> kSelectedIndex{serverkeys::kSelectedIndex};
const prefs::Pref<QStringList> kLegacyServers{serverkeys::kLegacyServers};

QStringList textList(const platform::PreferencesChannel &store, const prefs::Pref<QStringList> &pref)
{
    return prefs::get(store, pref).value_or(QStringList());
}

/// The stored selection within a list of count (at least one) entries; the first when none is stored.
int selectedPosition(const platform::PreferencesChannel &store, qsizetype count)
{
    const qint64 index = prefs::get(store, kSelectedIndex).value_or(0);
    return int(std::clamp<qint64>(index, 0, count - 1));
}

} // namespace

std::optional<ServerEntry> ServerEntry::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    ServerEntry e;
    if (!readMember(object, "displayName", e.displayName) || !readMember(object, "address", e.address)
        || !readMember(object, "apiPort", e.apiPort) || !readMember(object, "tcpPort", e.tcpPort)
        || !readMember(object, "useHttps", e.useHttps) || !readMember(object, "tryWss", e.tryWss)
        || !readMember(object, "autoDetectTcpPort", e.autoDetectTcpPort))
        return std::nullopt;
    return e;
}

Json ServerEntry::toJson() const
{
    Json j = Json::object();
    j["displayName"] = displayName.toStdString();
    j["address"] = address.toStdString();
    j["apiPort"] = apiPort.toStdString();
    j["tcpPort"] = tcpPort.toStdString();
    j["useHttps"] = useHttps;
    j["tryWss"] = tryWss;
    j["autoDetectTcpPort"] = autoDetectTcpPort;
    return j;
}

QList<ServerEntry> builtInServerList()
{
    return {ServerEntry{kDefaultServerHost, kDefaultServerHost, kDefaultApiPort, kDefaultTcpPort, false, false, true}};
}

namespace serverstore {

ServerEntry migrateLegacyUrl(const QString &url)
{
    QString name = url;
    if (name.startsWith(QLatin1String("http://")))
        name.remove(0, 7);
    else if (name.startsWith(QLatin1String("https://")))
        name.remove(0, 8);
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    ServerEntry e;
    e.displayName = name;
    // The older list held whole URLs; an entry holds a bare host, and the URL's own port
    // becomes the API port so a server on a non-default port stays reachable.
    const QUrl parsed = QUrl::fromUserInput(url.trimmed());
    if (parsed.isValid() && !parsed.host().isEmpty()) {
        e.address = parsed.host();
        if (parsed.port() > 0)
            e.apiPort = QString::number(parsed.port());
    } else {
        e.address = name;
    }
    return e;
}

StoredServers load(platform::PreferencesChannel *store)
{
    StoredServers out;
    out.entries = builtInServerList();
    if (!store)
        return out;
    const QStringList stored = textList(*store, kServersV2);
    if (!stored.isEmpty()) {
        QList<ServerEntry> entries;
        QList<qsizetype> storedPositions; // where each readable entry stands in the stored list
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const auto json = json::parse(stored.at(i));
            const auto entry = json ? ServerEntry::fromJson(*json) : std::nullopt;
            if (!entry) {
                // One damaged element must not cost the user the whole list.
                appLogger().warning(QStringLiteral("ServerList.load skipped an unreadable entry at %1").arg(i));
                continue;
            }
            entries.append(*entry);
            storedPositions.append(i);
        }
        if (!entries.isEmpty()) {
            const int storedIndex = selectedPosition(*store, stored.size());
            // The selection names a stored position: with a skipped element before it, the same server
            // sits one place earlier in the loaded list (the client reads the stored list directly).
            int index = 0;
            for (qsizetype k = 0; k < storedPositions.size(); ++k)
                if (storedPositions.at(k) <= storedIndex)
                    index = int(k);
            out.entries = entries;
            out.selectedIndex = index;
            out.fromStore = true;
            return out;
        }
        return out;
    }
    const QStringList legacy = textList(*store, kLegacyServers);
    if (!legacy.isEmpty()) {
        QList<ServerEntry> entries;
        for (const QString &url : legacy)
            entries.append(migrateLegacyUrl(url));
        out.entries = entries;
        out.selectedIndex = 0;
        out.fromStore = true;
        out.migrated = true;
        if (!save(store, entries, 0))
            appLogger().warning(QStringLiteral("ServerList.load could not save the migrated list"));
    }
    return out;
}

bool save(platform::PreferencesChannel *store, const QList<ServerEntry> &entries, int selectedIndex)
{
    if (!store)
        return false;
    QStringList texts;
    for (const auto &e : entries)
        texts.append(json::dumpString(e.toJson()));
    return prefs::set(*store, kServersV2, texts) && prefs::set(*store, kSelectedIndex, qint64(selectedIndex));
}

std::optional<ServerEntry> selected(platform::PreferencesChannel *store)
{
    if (!store)
        return std::nullopt;
    const QStringList stored = textList(*store, kServersV2);
    if (stored.isEmpty())
        return std::nullopt;
    const int index = selectedPosition(*store, stored.size());
    QString error;
    const auto json = json::parse(stored.at(index), &error);
    if (!json)
        throw std::runtime_error("selected server entry is not JSON: " + error.toStdString());
    auto entry = ServerEntry::fromJson(*json);
    if (!entry)
        throw std::runtime_error("selected server entry has a member of the wrong type");
    return entry;
}

} // namespace serverstore
} // namespace pm
