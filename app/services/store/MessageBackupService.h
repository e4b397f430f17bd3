// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "core/Service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pm {

/// The file is not a message backup of this client.
class BackupFormatError : public std::runtime_error {
public:
    BackupFormatError() : std::runtime_error("Invalid Pellmar message backup") {}
};

/// The save and open dialogs the backup needs; the desktop ones by default, a fake in tests.
class BackupFileDialogs {
public:
    virtual ~BackupFileDialogs() = default;
    /// The chosen path, nullopt when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
    /// The chosen ".json" file's bytes, nullopt when cancelled.
    virtual QCoro::Task<std::optional<QByteArray>> chooseFileToOpen() = 0;
};

/// Exports the current account's local history into one JSON file and imports such a file.
class MessageBackupService : public QObject, public Service<MessageBackupService> {
    Q_OBJECT
    friend class Service<MessageBackupService>;
    MessageBackupService();

public:
    ~MessageBackupService() override;

    static constexpr const char *kFormat = "pellmar-message-backup";

    /// server: the API base URL as the client uses it. False when the user cancelled.
    QCoro::Task<bool> exportBackup(QString server, qint64 uid);
    /// The number of imported messages; nullopt when cancelled or the file was empty.
    QCoro::Task<std::optional<int>> importBackup();
    /// Asked, with the file's server and uid, before a backup made for another server or account
    /// (or one that does not say) goes into the current one; false keeps it out.
    using OtherAccountCheck = std::function<QCoro::Task<bool>(QString server, qint64 uid)>;
    /// importBackup, asking confirmOther first for a file of another server or account.
    QCoro::Task<std::optional<int>> importBackup(OtherAccountCheck confirmOther);

    /// The file's bytes for a snapshot; the members in their fixed order, two-space indented.
    [[nodiscard]] static QByteArray encodeBackup(const QString &server, qint64 uid, const Json &snapshot, qint64 nowMs);
    /// Strict UTF-8 JSON object with the right format marker, else throws.
    [[nodiscard]] static Json decodeBackup(const QByteArray &bytes);

    void setDialogs(std::unique_ptr<BackupFileDialogs> dialogs);

private:
    std::unique_ptr<BackupFileDialogs> m_dialogs;
};

} // namespace pm
