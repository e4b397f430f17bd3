// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace pm::test {

/// The system's open dialog for several files, answering `chosen` (none: cancelled) and counting
/// how often it was asked; the other dialogs are cancelled.
class ScriptedOpenDialog : public platform::FileSelectorChannel {
public:
    ScriptedOpenDialog() : FileSelectorChannel(platform::names::kFileSelector) {}
    std::optional<QStringList> chosen;
    int asked = 0;
    QCoro::Task<std::optional<QString>> openFile(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QStringList>> openFiles(platform::FileDialogOptions) override
    {
        ++asked;
        const std::optional<QStringList> answer = chosen;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> savePath(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> directoryPath(platform::FileDialogOptions) override { co_return std::nullopt; }
};

} // namespace pm::test
