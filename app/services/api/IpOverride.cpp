// SPDX-License-Identifier: GPL-3.0-or-later
#include "IpOverride.h"

#include "ApiError.h"
#include "PmApiClient.h"
#include "ServerEntry.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/session/SessionSettings.h"

#include <QMutex>

#include <cmath>

namespace pm {

namespace {

// Turns the stored mode, address entries and domain list into one process-wide connection
// override, and answers for a URL which host and port to connect to. The store's setters write
// their setting and then call apply(), which rebuilds the override from storage, installs it under
// the mutex and only then resets the API client. That order matters because clients capture the
// override when they are created. Readers get a copy, so a later install does not change what they
// already hold.
std::optional<AppHttpOverrides> &installed()
{
    static std::optional<AppHttpOverrides> overrides;
    return overrides;
}

// The QML engine's loader threads read the override too.
QMutex &installedLock()
{
    static QMutex lock;
    return lock;
}

platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}

class PreferencesOverrideSettings final : public IpOverrideSettings {
public:
    // The fallback stands in for a missing preferences channel, an absent key and a value that
    // cannot become text.
    QString text(const QString &key, const QString &fallback) const override
    {
        auto *prefs = preferences();
        if (!prefs)
            return fallback;
        const QVariant v = prefs->value(key);
        return v.isValid() && v.canConvert<QString>() ? v.toString() : fallback;
    }
    std::optional<Json> jsonObject(const QString &key) const override
    {
        // With an empty fallback, an absent key and a stored empty text look alike: both give
        // nullopt without an error in the log.
        const QString stored = text(key, {});
        if (stored.isEmpty())
            return std::nullopt;
        QString error;
        auto value = json::parse(stored, &error);
        if (!value || !value->is_object()) {
            appLogger().error(QStringLiteral("Failed to decode JSON setting for key: ") + key, error);
            return std::nullopt;
        }
        return value;
    }
    void setText(const QString &key, const QString &value) override
    {
        // A missing channel and a refused write end the same way, in a warning; the caller gets no
        // result to check.
        if (auto *prefs = preferences(); !prefs || !prefs->setValue(key, value))
            appLogger().warning(QStringLiteral("IpOverrideStore could not write ") + key);
    }
    void setJsonObject(const QString &key, const Json &value) override { setText(key, json::dumpString(value)); }
};

} // namespace

QString ipOverrideModeName(IpOverrideMode mode)
{
    switch (mode) {
    case IpOverrideMode::Mixed: return QStringLiteral("mixed");
    case IpOverrideMode::Complete: return QStringLiteral("complete");
    case IpOverrideMode::Off: break;
    }
    // Off and a value outside the enum both end here, so the result is a name that
    // ipOverrideModeFromName() reads back.
    return QStringLiteral("off");
}

IpOverrideMode ipOverrideModeFromName(const QString &name)
{
    // The comparison is exact: "Mixed" or "mixed " with a trailing space reads as Off.
    if (name == QLatin1String("mixed"))
        return IpOverrideMode::Mixed;
    if (name == QLatin1String("complete"))
        return IpOverrideMode::Complete;
    return IpOverrideMode::Off;
}

IpOverrideEntry IpOverrideEntry::fromJson(const Json &object)
{
    IpOverrideEntry e;
    if (!object.is_object())
        return e;
    if (const auto it = object.find("ip"); it != object.end() && !it->is_null())
        e.ip = jsonValueText(*it);
    if (const auto it = object.find("port"); it != object.end() && it->is_number()) {
        // The checks come before the cast because converting NaN, an infinity or a value too large
        // for int is undefined. Such numbers leave the port unset, while 8080.9 becomes 8080.
        const double p = it->get<double>();
        if (std::isfinite(p) && std::abs(p) < 1e9)
            e.port = int(std::trunc(p));
    }
    return e;
}

Json IpOverrideEntry::toJson() const
{
    Json j = Json::object();
    j["ip"] = ip.toStdString();
    // An unset port is left out rather than written as null or 0, so it reads back as unset and
    // targetFor() keeps using the URL's port.
    if (port)
        j["port"] = *port;
    return j;
}

bool hostMatchesDomain(const QString &host, const QString &domain)
{
    const QString h = host.trimmed().toLower();
    QString d = domain.trimmed().toLower();
    // One leading dot is dropped, so ".example.com" means the same as "example.com".
    if (d.startsWith(QLatin1Char('.')))
        d.remove(0, 1);
    // An empty domain would otherwise equal an empty host and match a host that ends in a dot.
    if (d.isEmpty())
        return false;
    // The dot in the suffix keeps the match on label borders: for "example.com", "api.example.com"
    // matches and "badexample.com" does not.
    return h == d || h.endsWith(QLatin1Char('.') + d);
}

bool AppHttpOverrides::matches(const QString &host) const
{
    // Complete mode redirects each host and does not look at the domain list.
    if (mode == IpOverrideMode::Complete)
        return true;
    if (mode != IpOverrideMode::Mixed)
        return false;
    return std::any_of(domains.begin(), domains.end(), [&](const QString &d) { return hostMatchesDomain(host, d); });
}

ConnectTarget AppHttpOverrides::targetFor(const QUrl &url) const
{
    ConnectTarget t;
    // An entry without an address never redirects, not even in Complete mode, as there would be
    // nothing to connect to.
    t.redirected = !entry.ip.isEmpty() && matches(url.host());
    t.host = t.redirected ? entry.ip : url.host();
    if (t.redirected && entry.port)
        t.port = *entry.port;
    else if (url.port() >= 0)
        t.port = url.port();
    else
        t.port = url.scheme() == QLatin1String("https") ? 443 : 80;
    return t;
}

void AppHttpOverrides::install(std::optional<AppHttpOverrides> overrides)
{
    QMutexLocker locked(&installedLock());
    installed() = std::move(overrides);
}

std::optional<AppHttpOverrides> AppHttpOverrides::current()
{
    QMutexLocker locked(&installedLock());
    // The copy is made while the lock is held, so an install on another thread cannot change it
    // halfway.
    return installed();
}

IpOverrideStore::IpOverrideStore() = default;

IpOverrideStore::~IpOverrideStore() = default;

void IpOverrideStore::setSettingsBackend(std::unique_ptr<IpOverrideSettings> backend)
{
    m_settings = std::move(backend);
}

IpOverrideSettings &IpOverrideStore::settings() const
{
    // The default backend is made on first use, which is why the pointer is mutable in a const
    // method. The reference returned lasts until setSettingsBackend() replaces the backend.
    if (!m_settings)
        m_settings = std::make_unique<PreferencesOverrideSettings>();
    return *m_settings;
}

IpOverrideMode IpOverrideStore::mode() const
{
    // A user setting: read as every setting is, with its one default.
    return ipOverrideModeFromName(session_settings::get(pm::settings::ipOverrideMode));
}

QList<IpOverrideEntry> IpOverrideStore::loadEntries() const
{
    QList<IpOverrideEntry> out;
    const auto stored = settings().jsonObject(ipoverridekeys::kEntries);
    if (!stored)
        return out;
    const auto it = stored->find("entries");
    if (it == stored->end() || !it->is_array())
        return out;
    for (const auto &element : *it) {
        if (!element.is_object())
            continue;
        auto entry = IpOverrideEntry::fromJson(element);
        // Entries without an address are dropped while the order is kept, so buildOverride() takes
        // the first usable one.
        if (!entry.ip.isEmpty())
            out.append(std::move(entry));
    }
    return out;
}

QStringList IpOverrideStore::domains() const
{
    QStringList out;
    const auto stored = settings().jsonObject(ipoverridekeys::kDomains);
    if (!stored)
        return out;
    const auto it = stored->find("domains");
    if (it == stored->end() || !it->is_array())
        return out;
    for (const auto &element : *it) {
        const QString d = jsonValueText(element).trimmed();
        if (!d.isEmpty())
            out.append(d);
    }
    return out;
}

std::optional<AppHttpOverrides> IpOverrideStore::buildOverride() const
{
    const IpOverrideMode m = mode();
    const auto entries = loadEntries();
    // Without a usable entry the result is the same as for Off: no override at all.
    if (m == IpOverrideMode::Off || entries.isEmpty())
        return std::nullopt;
    return AppHttpOverrides{m, domains(), entries.first()};
}

void IpOverrideStore::apply()
{
    // Install first: resetHttpClient() creates its new client at once, and that client has to find
    // the new override. The signals follow last, so listeners that rebuild their own clients find
    // it too.
    AppHttpOverrides::install(buildOverride());
    PmApiClient::instance().resetHttpClient();
    emit clientsReset();
    emit changed();
}

void IpOverrideStore::saveEntries(const QList<IpOverrideEntry> &entries)
{
    Json list = Json::array();
    for (const auto &e : entries)
        list.push_back(e.toJson());
    // The list is wrapped in an object because the settings interface stores and reads objects,
    // not bare arrays.
    Json value = Json::object();
    value["entries"] = std::move(list);
    settings().setJsonObject(ipoverridekeys::kEntries, value);
    apply();
}

void IpOverrideStore::setDomains(const QStringList &domains)
{
    Json list = Json::array();
    for (const auto &d : domains)
        list.push_back(d.toStdString());
    Json value = Json::object();
    value["domains"] = std::move(list);
    settings().setJsonObject(ipoverridekeys::kDomains, value);
    apply();
}

void IpOverrideStore::setMode(IpOverrideMode m)
{
    settings().setText(ipoverridekeys::kMode, ipOverrideModeName(m));
    apply();
}

void IpOverrideStore::seedDomains()
{
    // A list that already has domains is kept. Past this point setDomains() also runs apply(),
    // which resets the API client's connections.
    if (!domains().isEmpty())
        return;
    try {
        const auto entry = serverstore::selected(preferences());
        if (!entry)
            return;
        // Parsing the address as a full URL isolates the host: "example.com:8443" seeds
        // "example.com". An address that does not parse seeds nothing.
        const QUrl url(QString(entry->useHttps ? QStringLiteral("https") : QStringLiteral("http"))
                           + QStringLiteral("://") + entry->address,
                       QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            setDomains({url.host()});
    } catch (...) {
        // A damaged entry simply seeds nothing.
    }
}

} // namespace pm
