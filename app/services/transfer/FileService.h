// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

/// What one upload needs. A file on disk goes by its path (the uploader streams it); only data
/// that exists nowhere else (a pasted image) comes as bytes.
struct UploadRequest {
    std::optional<QByteArray> bytes;
    QString clientMid;
    QString fileName;
    QString path;
    QString password;
    QString roomKey;
    qint64 uid = 0;
};

/// Uploads files to the server and gives their hash.
class FileService {
public:
    using Uploader = std::function<QCoro::Task<std::optional<QString>>(UploadRequest)>;

    /// The file hash, or none when the upload did not get through.
    static QCoro::Task<std::optional<QString>> uploadFile(UploadRequest request);
    /// Replaces the uploader (tests script it); an empty one puts back the built-in.
    static void setUploader(Uploader uploader);
};

} // namespace pm
