// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerArgument.h"

#include "PmApiClient.h"
#include "core/CommandLine.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QUrl>

namespace pm {

// Turns a server URL from the command line into the saved, selected server. The URL is parsed into
// an entry, which is then matched against the list from serverstore::load, first by address, port
// and scheme, then by display name. The outcome is a list and an index that are saved together.
// Cached client state is cleared only after that save succeeds.
std::optional<ServerEntry> serverEntryFromUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    ServerEntry e;
    e.useHttps = url.scheme() == QLatin1String("https");
    // Only the host is kept here, so a path or query in the URL is dropped.
    e.address = url.host();
    // The base URL always names a port; a URL without one means the scheme's default.
    e.apiPort = QString::number(url.port(e.useHttps ? 443 : 80));
    e.displayName = e.address + QLatin1Char(':') + e.apiPort;
    return e;
}

bool applyServerArgument(const QStringList &arguments)
{
    const CommandLine options = CommandLine::parse(arguments);
    const QString &value = options.server;
    const QString &name = options.serverName;
    if (value.isEmpty())
        return false;
    auto entry = serverEntryFromUrl(value);
    if (entry && !name.isEmpty())
        entry->displayName = name;
    if (!entry) {
        appLogger().warning(QStringLiteral("--server ignored: not an http or https URL"), value);
        return false;
    }
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    if (!prefs || !prefs->isAvailable()) {
        appLogger().warning(QStringLiteral("--server ignored: no preferences store"));
        return false;
    }
    // With nothing stored, load gives the built-in list, so the save below writes those entries
    // too.
    StoredServers stored = serverstore::load(prefs);
    qsizetype index = -1;
    for (qsizetype i = 0; i < stored.entries.size(); ++i) {
        const auto &e = stored.entries.at(i);
        // The display name is left out of the match, so a renamed entry is still found and not
        // added twice.
        if (e.address == entry->address && e.apiPort == entry->apiPort && e.useHttps == entry->useHttps) {
            index = i;
            break;
        }
    }
    if (index < 0 && !name.isEmpty()) {
        for (qsizetype i = 0; i < stored.entries.size(); ++i) {
            if (stored.entries.at(i).displayName == name) {
                // The whole entry is replaced, so its tcpPort and other settings go back to the
                // ServerEntry defaults.
                stored.entries[i] = *entry;
                index = i;
                break;
            }
        }
    } else if (index >= 0 && !name.isEmpty()) {
        // Only the label changes; the entry's other settings stay.
        stored.entries[index].displayName = name;
    }
    if (index < 0) {
        stored.entries.append(*entry);
        index = stored.entries.size() - 1;
    }
    if (!serverstore::save(prefs, stored.entries, int(index))) {
        appLogger().warning(QStringLiteral("--server could not be saved"));
        return false;
    }
    // The check comes first so that instance() is called only when a client exists already.
    if (PmApiClient::exists())
        PmApiClient::instance().clearCachedServerState();
    appLogger().info(QStringLiteral("Server selected from the command line: ") + entry->displayName);
    return true;
}

} // namespace pm
