// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileService.h"

#include "core/Log.h"

namespace pm {

namespace {
FileService::Uploader &uploader()
{
    static FileService::Uploader current;
    return current;
}

QCoro::Task<std::optional<QString>> notBuilt(UploadRequest request)
{
    appLogger().info(QStringLiteral("FileService: uploading files is not built yet; ") + request.fileName
                     + QStringLiteral(" is not sent"));
    co_return std::nullopt;
}
} // namespace

QCoro::Task<std::optional<QString>> FileService::uploadFile(UploadRequest request)
{
    // A copy, so a test replacing the uploader mid-upload does not pull it from under us.
    const Uploader run = uploader() ? uploader() : Uploader(notBuilt);
    QCoro::Task<std::optional<QString>> upload = run(std::move(request));
    co_return co_await std::move(upload);
}

void FileService::setUploader(Uploader next) { uploader() = std::move(next); }

} // namespace pm
