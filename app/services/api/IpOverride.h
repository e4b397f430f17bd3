// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "core/Service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm {

enum class IpOverrideMode { Off, Mixed, Complete };

[[nodiscard]] QString ipOverrideModeName(IpOverrideMode mode);
/// A text that names no mode reads as Off.
[[nodiscard]] IpOverrideMode ipOverrideModeFromName(const QString &name);

struct IpOverrideEntry {
    QString ip;
    std::optional<int> port;

    [[nodiscard]] static IpOverrideEntry fromJson(const Json &object);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const IpOverrideEntry &, const IpOverrideEntry &) = default;
};

/// Whether host is the domain itself or lies one or more labels below it.
[[nodiscard]] bool hostMatchesDomain(const QString &host, const QString &domain);

/// Where one request's connection really goes.
struct ConnectTarget {
    QString host;
    int port = 0;
    bool redirected = false;
};

/// The process-wide connection override. HTTP clients capture the one installed when they are
/// created; installing another affects only clients created afterwards.
struct AppHttpOverrides {
    IpOverrideMode mode = IpOverrideMode::Off;
    QStringList domains;
    IpOverrideEntry entry;

    [[nodiscard]] bool matches(const QString &host) const;
    [[nodiscard]] ConnectTarget targetFor(const QUrl &url) const;

    static void install(std::optional<AppHttpOverrides> overrides);
    [[nodiscard]] static std::optional<AppHttpOverrides> current();
};

/// Where the store's three settings live. The default reads and writes the plain preferences
/// in the settings store's own forms (texts, JSON objects as compact text); the settings store
/// can take over by installing its own backend.
class IpOverrideSettings {
public:
    virtual ~IpOverrideSettings() = default;
    [[nodiscard]] virtual QString text(const QString &key, const QString &fallback) const = 0;
    /// nullopt when absent or not a JSON object.
    [[nodiscard]] virtual std::optional<Json> jsonObject(const QString &key) const = 0;
    virtual void setText(const QString &key, const QString &value) = 0;
    virtual void setJsonObject(const QString &key, const Json &value) = 0;
};

namespace ipoverridekeys {
inline const QString kMode = QStringLiteral("ipOverrideMode");
inline const QString kEntries = QStringLiteral("ipOverrideEntries");
inline const QString kDomains = QStringLiteral("ipOverrideDomains");
} // namespace ipoverridekeys

class IpOverrideStore : public QObject, public Service<IpOverrideStore> {
    Q_OBJECT
    friend class Service<IpOverrideStore>;
    IpOverrideStore();

public:
    ~IpOverrideStore() override;

    void setSettingsBackend(std::unique_ptr<IpOverrideSettings> backend);

    [[nodiscard]] IpOverrideMode mode() const;
    [[nodiscard]] QList<IpOverrideEntry> loadEntries() const;
    [[nodiscard]] QStringList domains() const;
    [[nodiscard]] std::optional<AppHttpOverrides> buildOverride() const;

    /// Installs the override from the settings, replaces the API client's connections (which
    /// forgets its cached base URL, key and server information) and every other registered
    /// client, then notifies.
    void apply();
    void saveEntries(const QList<IpOverrideEntry> &entries);
    void setDomains(const QStringList &domains);
    void setMode(IpOverrideMode mode);
    /// Start-up only: seeds the domain list from the selected server when it is empty.
    void seedDomains();

signals:
    /// apply() replaced the API client's HTTP client: other owners of outgoing HTTP clients
    /// (the media proxy) replace theirs too.
    void clientsReset();
    void changed();

private:
    IpOverrideSettings &settings() const;
    mutable std::unique_ptr<IpOverrideSettings> m_settings;
};

} // namespace pm
