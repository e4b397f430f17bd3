// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupDialogs.h"

#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <stdexcept>

namespace pm {

namespace {

// Answers the backup service's questions about where to save and what to open, using the
// platform's file selector. installWhenAvailable registers these dialogs only when selector()
// finds a usable channel, and both choosers look the channel up again on each call and throw when
// it is gone. A save yields only a path, while an open also reads the chosen file on a worker
// thread and yields its bytes.
platform::FileSelectorChannel *selector()
{
    auto *channel = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    return channel && channel->isAvailable() ? channel : nullptr;
}

platform::FileDialogOptions jsonOptions()
{
    platform::FileDialogOptions options;
    options.filters = {platform::FileTypeFilter{QStringLiteral("JSON"), {QStringLiteral("json")}}};
    return options;
}

} // namespace

void ChannelBackupDialogs::installWhenAvailable()
{
    // Without a selector the service keeps whatever dialogs it already had.
    if (selector())
        MessageBackupService::instance().setDialogs(std::make_unique<ChannelBackupDialogs>());
}

QCoro::Task<std::optional<QString>> ChannelBackupDialogs::chooseSavePath(QString suggestedName)
{
    platform::FileSelectorChannel *dialogs = selector();
    if (!dialogs)
        throw std::runtime_error("no save dialog on this platform");
    platform::FileDialogOptions options = jsonOptions();
    options.suggestedName = std::move(suggestedName);
    QCoro::Task<std::optional<QString>> asking = dialogs->savePath(std::move(options));
    const std::optional<QString> chosen = co_await std::move(asking);
    co_return chosen;
}

QCoro::Task<std::optional<QByteArray>> ChannelBackupDialogs::chooseFileToOpen()
{
    platform::FileSelectorChannel *dialogs = selector();
    if (!dialogs)
        throw std::runtime_error("no open dialog on this platform");
    QCoro::Task<std::optional<QString>> asking = dialogs->openFile(jsonOptions());
    const std::optional<QString> chosen = co_await std::move(asking);
    // An absent or empty path means nothing was picked, which is reported as no value rather than
    // as an error.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    // The failure travels back as text: a worker's exception would arrive wrapped.
    QFuture<std::pair<QByteArray, QString>> reading = QtConcurrent::run([path = *chosen] {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return std::pair<QByteArray, QString>({}, QStringLiteral("cannot read ") + path);
        // The size is checked before readAll, so an oversized file is not loaded into memory. A
        // file of exactly 1073741824 bytes still passes.
        if (file.size() > kMaxBackupBytes)
            return std::pair<QByteArray, QString>({}, QStringLiteral("the backup file is too large"));
        return std::pair<QByteArray, QString>(file.readAll(), QString());
    });
    const std::pair<QByteArray, QString> read = co_await reading;
    // Thrown only here, back in the awaiting coroutine, so the caller catches a plain
    // runtime_error.
    if (!read.second.isEmpty())
        throw std::runtime_error(read.second.toStdString());
    co_return read.first;
}

} // namespace pm
