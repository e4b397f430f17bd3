// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServerInfo.h"

#include "core/Service.h"

#include <QObject>
#include <QQmlEngine>

namespace pm {

/// The server's feature switches as the app last knew them. They survive a restart in the
/// preferences, so routes and screens can hide disabled features before /info has answered.
class FeatureFlags : public QObject, public Service<FeatureFlags> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool privateChat READ privateChat NOTIFY changed)
    Q_PROPERTY(bool groupChat READ groupChat NOTIFY changed)
    Q_PROPERTY(bool groupCreate READ groupCreate NOTIFY changed)
    Q_PROPERTY(bool friendRequest READ friendRequest NOTIFY changed)
    Q_PROPERTY(bool readReceipt READ readReceipt NOTIFY changed)
    Q_PROPERTY(bool forum READ forum NOTIFY changed)
    Q_PROPERTY(bool sticker READ sticker NOTIFY changed)
    Q_PROPERTY(bool announcement READ announcement NOTIFY changed)
    Q_PROPERTY(bool presence READ presenceEnabled NOTIFY changed)
    friend class Service<FeatureFlags>;
    FeatureFlags() = default;

public:
    static FeatureFlags *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const ServerFeatures &features() const { return m_features; }
    [[nodiscard]] bool cacheLoaded() const { return m_cacheLoaded; }

    /// Once per process at start-up: takes the switches cached by an earlier run.
    void loadCached();
    /// Follows a fresh /info reply; identical switches neither notify nor write.
    void update(const ServerFeatures &features);
    [[nodiscard]] bool sameAs(const ServerFeatures &features) const { return m_features == features; }

    [[nodiscard]] bool privateChat() const { return m_features.privateChat; }
    [[nodiscard]] bool groupChat() const { return m_features.groupChat; }
    [[nodiscard]] bool groupCreate() const { return m_features.groupCreate; }
    [[nodiscard]] bool friendRequest() const { return m_features.friendRequest; }
    [[nodiscard]] bool readReceipt() const { return m_features.readReceipt; }
    [[nodiscard]] bool forum() const { return m_features.forum; }
    [[nodiscard]] bool sticker() const { return m_features.sticker; }
    [[nodiscard]] bool announcement() const { return m_features.announcement; }
    [[nodiscard]] bool presenceEnabled() const { return m_features.presence; }

signals:
    void changed();

private:
    ServerFeatures m_features;
    bool m_cacheLoaded = false;
};

} // namespace pm
