// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/api/ServerEntry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// Rules of the server editor that do not depend on a view.
namespace serverpicker {

/// A port text is valid when it is empty (the default applies) or a whole number 1 … 65535.
[[nodiscard]] bool isValidPort(const QString &text);

/// The live errors of the two port fields: "" for none, "invalid" or "same".
struct PortErrors {
    QString api;
    QString tcp;
};
[[nodiscard]] PortErrors validatePorts(const QString &apiPort, const QString &tcpPort, bool autoDetectTcpPort);

/// The key authorities under which the client may look up this entry's bound key: the
/// authority of each base URL it may build for the entry (HTTPS first when asked for, then
/// HTTP), by the same rule the client uses for its requests.
[[nodiscard]] QStringList entryAuthorities(const ServerEntry &entry);

/// Empty text (the key is optional) or a public key the envelope can seal with.
[[nodiscard]] bool isValidRsaPublicKeyPem(const QString &text);

[[nodiscard]] QVariantMap entryToMap(const ServerEntry &entry);
[[nodiscard]] ServerEntry entryFromMap(const QVariantMap &map);

} // namespace serverpicker

/// The saved server entries, matched by position (two entries may read the same).
class ServerEntryModel : public RecordListModel<ServerEntry> {
public:
    enum Role {
        DisplayNameRole = Qt::UserRole + 1,
        AddressRole,
        ApiPortRole,
        TcpPortRole,
        UseHttpsRole,
        TryWssRole,
        AutoDetectTcpPortRole,
    };
    explicit ServerEntryModel(QObject *parent = nullptr);
};

/// State of the server card on the login screen and of its picker: the saved list, the
/// selection, the reachability of the selected entry, and every change of them. A change of
/// the selected server while a session stands signs the user out first, so credentials never
/// travel to another server.
class ServerListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The entries as the views show them: a change made in a view shows at once, before the
    /// sign-out it may wait for; the row roles are the keys of entryToMap.
    Q_PROPERTY(pm::ListModelBase *servers READ servers CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int probeStatus READ probeStatusValue NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(QString defaultHost READ defaultHost CONSTANT)
    /// The picker's labels by key in the window's language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    enum ProbeStatus { Loading, Connected, Failed };
    Q_ENUM(ProbeStatus)

    explicit ServerListState(QObject *parent = nullptr);
    ~ServerListState() override;

    [[nodiscard]] ServerEntryModel *servers() { return &m_rows; }
    [[nodiscard]] const QList<ServerEntry> &entries() const { return m_servers; }
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] ProbeStatus probeStatus() const { return m_probeStatus; }
    [[nodiscard]] int probeStatusValue() const { return m_probeStatus; }
    [[nodiscard]] QString selectedName() const;
    [[nodiscard]] QString defaultHost() const { return kDefaultServerHost; }

    // From the views; each starts the operation below.
    Q_INVOKABLE void start();
    Q_INVOKABLE void select(int index);
    /// entry: the map of entryToMap; keyText: the PEM typed into the add dialog.
    Q_INVOKABLE void add(const QVariantMap &entry, const QString &keyText);
    Q_INVOKABLE void edit(int index, const QVariantMap &entry, const QString &keyText);
    Q_INVOKABLE void remove(int index);

    /// The normalised key bound to the entry, "" when none (the edit dialog's start).
    Q_INVOKABLE QString boundKeyFor(const QVariantMap &entry) const;
    /// "" when the text is valid or blank, else why not ("invalid" / "same" for ports).
    Q_INVOKABLE QVariantMap portErrors(const QString &apiPort, const QString &tcpPort, bool autoDetect) const;
    Q_INVOKABLE bool isValidKey(const QString &text) const { return serverpicker::isValidRsaPublicKeyPem(text); }
    /// "" for a blank or usable key, else what is wrong with it (no key at all, or no RSA key
    /// of at least 2048 bits).
    Q_INVOKABLE QString keyError(const QString &text) const;
    Q_INVOKABLE QString keyFingerprint(const QString &text) const;
    /// One label in the window's language; views bind `texts.key`, which follows the language.
    [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;

    QCoro::Task<void> loadServers();
    QCoro::Task<void> probeSelected();
    QCoro::Task<void> selectServer(int index);
    QCoro::Task<void> addServer(ServerEntry entry, QString keyText = {});
    QCoro::Task<void> editServer(int index, ServerEntry entry, QString keyText = {});
    QCoro::Task<void> deleteServer(int index);

    /// Writes the list and the selection.
    bool saveServers();

signals:
    void changed();
    void textsChanged();
    /// The selected server or the list changed (the login screen reloads its options).
    void serverChanged();

private:
    QCoro::Task<void> signOutIfSignedIn();
    QCoro::Task<void> bindKey(ServerEntry entry, QString keyText, bool removeWhenEmpty);
    void runSwitchSteps();

    void showEntries() { m_rows.setRows(m_servers); }

    QList<ServerEntry> m_servers;
    ServerEntryModel m_rows;
    int m_selectedIndex = 0;
    bool m_loading = true;
    ProbeStatus m_probeStatus = Loading;
    qint64 m_probeGeneration = 0;
    bool m_started = false;
};

} // namespace pm
