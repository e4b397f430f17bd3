// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace pm {

/// Server keys the user accepted, per server authority, and the servers for which the user
/// declined to save one. Loaded once from the settings, then written through on every change.
class RsaKeyStore : public QObject, public Service<RsaKeyStore> {
    Q_OBJECT
    friend class Service<RsaKeyStore>;
    RsaKeyStore() = default;

public:
    static constexpr auto kSavedKeysSetting = "savedRsaKeysV1";
    static constexpr auto kDismissedSetting = "dismissedRsaKeysV1";

    void ensureLoaded();

    /// The accepted key of authority in normalised form, or nullopt.
    [[nodiscard]] std::optional<QString> getSaved(const QString &authority);
    /// authority when the user declined to save its key, else nullopt.
    [[nodiscard]] std::optional<QString> isDismissed(const QString &authority);
    [[nodiscard]] QMap<QString, QString> savedKeys();

    /// Stores the normalised key for authority and drops its dismissal; a text without a key
    /// body changes nothing (false).
    QCoro::Task<bool> saveKey(QString pem, QString authority);
    /// Forgets the key bound to authority (the server editor's emptied key field).
    QCoro::Task<void> removeKey(QString authority);
    /// Remembers that the user declined to save the key of authority.
    QCoro::Task<void> dismiss(QString authority);

signals:
    void changed();

private:
    QCoro::Task<void> writeSavedKeys();
    QCoro::Task<void> writeDismissed();

    QMap<QString, QString> m_savedKeys;
    QSet<QString> m_dismissed;
    QStringList m_dismissedOrder; // written back in the order the user declined
    bool m_loaded = false;
};

} // namespace pm
