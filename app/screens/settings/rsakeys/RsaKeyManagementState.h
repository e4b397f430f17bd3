// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One pinned server key as the page lists it.
struct SavedRsaKey {
    QString authority;
    QString pem; // normalised
    QString fingerprint;
};

/// The saved keys by authority, in ascending code-unit order.
[[nodiscard]] QList<SavedRsaKey> savedRsaKeyRows(const QMap<QString, QString> &saved);

class SavedRsaKeyModel : public RecordListModel<SavedRsaKey> {
public:
    enum Role { AuthorityRole = Qt::UserRole + 1, PemRole, FingerprintRole };
    explicit SavedRsaKeyModel(QObject *parent = nullptr);
};

/// The RSA key management page: the current server's authority and the SHA of its saved key,
/// the live key viewed or saved, and every saved key to view, copy or delete. It reloads on
/// every change of the key store, whoever made it; results that come after the page went are
/// dropped without a message.
class RsaKeyManagementState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// Empty while the authority is unknown.
    Q_PROPERTY(QString currentAuthority READ currentAuthority NOTIFY changed)
    /// The SHA of the current server's saved key; empty without one.
    Q_PROPERTY(QString currentSavedFingerprint READ currentSavedFingerprint NOTIFY changed)
    /// authority, pem, fingerprint.
    Q_PROPERTY(pm::ListModelBase *keys READ keys CONSTANT)

public:
    explicit RsaKeyManagementState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString currentAuthority() const { return m_authority.value_or(QString()); }
    [[nodiscard]] QString currentSavedFingerprint() const;
    [[nodiscard]] SavedRsaKeyModel *keys() { return &m_keys; }

    QCoro::Task<void> load();
    Q_INVOKABLE void reload() { load(); }
    Q_INVOKABLE void viewCurrentKeySha() { viewCurrentKey(); }
    Q_INVOKABLE void saveCurrentKey() { saveLiveKey(); }
    Q_INVOKABLE void copyText(const QString &text) { copy(text); }
    Q_INVOKABLE void confirmDeleteKey(const QString &authority) { deleteKey(authority); }
    /// The key dialog of a saved row: "View Public Key" with the row's PEM and SHA.
    Q_INVOKABLE void viewSavedKey(const QString &authority);

    QCoro::Task<void> viewCurrentKey();
    QCoro::Task<void> saveLiveKey();
    QCoro::Task<void> copy(QString text);
    QCoro::Task<void> deleteKey(QString authority);

signals:
    void textsChanged();
    void changed();
    /// The key dialog: a title, the normalised PEM and its SHA.
    void keyDialogRequested(const QString &title, const QString &pem, const QString &fingerprint);

private:
    /// The live key; none said on the page as a failed fetch (and nothing when the page went).
    QCoro::Task<std::optional<QString>> fetchLiveKey();
    void setBusy(bool on);

    SavedRsaKeyModel m_keys;
    QMap<QString, QString> m_saved;
    std::optional<QString> m_authority;
    bool m_loading = true;
    bool m_busy = false;
    quint64 m_loadGeneration = 0;
};

} // namespace pm
