// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "services/l10n/LocalizedText.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// One built-in search engine. The prefixes end with the query key and "="; the encoded query
/// goes after them.
struct SearchEngine {
    QString id;
    LocalizedText displayName;
    QString searchUrlPrefix;
    QString suggestUrlPrefix;
    QString privacyUrl;
};

/// Where an engine lives: its search site, its suggestion service and its privacy page, each a
/// scheme and authority such as "https://www.bing.com".
struct EngineHosts {
    QString search;
    QString suggest;
    QString privacy;
};

/// The three built-in engines, in their fixed order (the first is the default and the fallback).
/// Their hosts can be pointed elsewhere (a test server) per engine; paths and query keys stay.
class SearchEngines : public Service<SearchEngines> {
    friend class Service<SearchEngines>;

public:
    static inline const QString kDefaultId = QStringLiteral("bing");

    [[nodiscard]] QList<SearchEngine> all() const;
    [[nodiscard]] std::optional<SearchEngine> byId(const QString &id) const;
    /// The engine's search address for the query; an unknown id searches with the default engine.
    [[nodiscard]] QString searchUrlFor(const QString &engineId, const QString &query) const;

    void setHosts(const QString &engineId, EngineHosts hosts) { m_hosts.insert(engineId, std::move(hosts)); }

private:
    SearchEngines() = default;
    QHash<QString, EngineHosts> m_hosts;
};

/// A URL query component: letters, digits and "-._~" stay, a space is "+", every other character
/// is its UTF-8 bytes as "%XX" with upper-case hexadecimal digits.
[[nodiscard]] QString encodeQueryComponent(const QString &text);

/// What the address field takes as an address rather than a search: a "." and no space (other
/// white space does not count).
[[nodiscard]] bool looksLikeAddress(const QString &text);

} // namespace pm
