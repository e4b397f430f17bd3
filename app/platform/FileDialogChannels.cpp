// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileDialogChannels.h"

#include "Channels.h"
#include "PlatformRegistry.h"
#include "core/Log.h"

namespace pm::platform {

// Looks the picker up on each call and turns a missing picker, a cancelled dialog and a pick
// without a path alike into nullopt.
QCoro::Task<std::optional<QString>> pickImagePath(QString who)
{
    auto *picker = channel<FilePickerChannel>(names::kFilePicker);
    if (!picker || !picker->isAvailable()) {
        appLogger().warning(who + QStringLiteral(": no image picker"));
        co_return std::nullopt;
    }
    FilePickOptions options;
    options.type = PickType::Image;
    const std::optional<QList<PickedFile>> picked = co_await picker->pickFiles(options);
    // The emptiness test must come before first(), which needs a non-empty list.
    if (!picked || picked->isEmpty() || picked->first().path.isEmpty())
        co_return std::nullopt;
    co_return picked->first().path;
}

} // namespace pm::platform
