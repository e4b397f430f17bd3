// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/info/ServerInfo.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// The address a slot's preview loads: a server path gets the base URL in front, and the query's
/// `v` becomes the cache-buster (other members kept). None without an entry or a base URL.
[[nodiscard]] std::optional<QString> defaultAssetPreviewUrl(const QString &entry, const std::optional<QString> &baseUrl,
                                                            const QString &cacheBuster);

/// What the default images page reaches outside itself; the defaults are the live services.
struct DefaultAssetsPorts {
    std::function<bool()> canUseAdminFeatures;
    std::function<std::optional<std::pair<qint64, QString>>()> signer;
    std::function<QCoro::Task<QString>()> baseUrl;
    std::function<QCoro::Task<std::optional<ServerInfo>>(QString baseUrl)> fetchServerInfo;
    /// The bytes of one PNG the user picked; none when cancelled.
    std::function<QCoro::Task<std::optional<QByteArray>>()> pickPng;
    std::function<QCoro::Task<bool>(qint64, QString, QString slot, QByteArray png)> upload;
    /// True when a picture at this absolute address must not be fetched.
    std::function<QCoro::Task<bool>(QString url)> blocksImage;
    std::function<void(QString)> notify;
    static DefaultAssetsPorts live();
};

/// The server's four default images: their previews and the upload of a new PNG for each.
class DefaultAssetsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool canUse READ canUse NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool infoLoaded READ infoLoaded NOTIFY changed)
    Q_PROPERTY(QString uploadingSlot READ uploadingSlot NOTIFY changed)
    /// slot, title, description, icon, preview (the address, "" without one), in display order.
    Q_PROPERTY(QVariantList assetSlots READ slotList NOTIFY changed)

public:
    static const std::array<const char *, 4> kSlots;

    explicit DefaultAssetsState(QObject *parent = nullptr);
    explicit DefaultAssetsState(DefaultAssetsPorts ports, QObject *parent = nullptr);
    ~DefaultAssetsState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool canUse() const { return m_ports.canUseAdminFeatures(); }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool infoLoaded() const { return m_info.has_value(); }
    [[nodiscard]] QString uploadingSlot() const { return m_uploading.value_or(QString()); }
    [[nodiscard]] QVariantList slotList() const;
    [[nodiscard]] QString cacheBuster() const { return m_cacheBuster; }
    [[nodiscard]] std::optional<QString> previewOf(const QString &slot) const;

    Q_INVOKABLE void load(bool withMessage = false);
    Q_INVOKABLE void upload(const QString &slot);
    Q_INVOKABLE void close();

    QCoro::Task<void> loadNow(bool withMessage);
    QCoro::Task<void> uploadNow(QString slot);

signals:
    void changed();
    void textsChanged();

private:
    QCoro::Task<void> checkPreviews();
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] QString slotTitle(const QString &slot) const;

    DefaultAssetsPorts m_ports;
    std::optional<ServerInfo> m_info;
    std::optional<QString> m_baseUrl;
    QString m_cacheBuster;
    bool m_loading = true;
    std::optional<QString> m_uploading;
    QHash<QString, bool> m_blocked; // absolute preview addresses the trust rules refuse
    bool m_closed = false;
};

} // namespace pm
