// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/store/MessageBackupService.h"

namespace pm {

/// The backup's save and open dialogs through the platform's file selector; the open reads the
/// chosen file on a worker, refusing one over kMaxBackupBytes.
class ChannelBackupDialogs final : public BackupFileDialogs {
public:
    static constexpr qint64 kMaxBackupBytes = 1024LL * 1024 * 1024;

    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
    QCoro::Task<std::optional<QByteArray>> chooseFileToOpen() override;

    /// Hands the backup service these dialogs when the platform has a file selector.
    static void installWhenAvailable();
};

} // namespace pm
