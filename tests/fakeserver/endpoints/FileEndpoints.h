// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

namespace pm::fake {

/// How HEAD and GET of a stored file name it in content-disposition.
enum class DispositionForm { none, plain, extended, both };

struct StoredFile {
    QByteArray data;
    QString name;
    QByteArray mimeType = "application/octet-stream";
    DispositionForm disposition = DispositionForm::plain;
};

/// Stores a file under its hash: GET /file/get_file/<hash> (Range, ETag) streamed from the
/// server's disk, HEAD of it, and a get_file_info record made from it unless one is set.
void putFile(FakeServer &server, const QString &hash, const StoredFile &file);
/// Moves a file that is already on disk into the store (an upload put together).
void adoptFile(FakeServer &server, const QString &hash, const QString &path, const QString &name);
/// What /file/get_file_info/<hash> answers, as it stands (any text, any status).
void setFileInfoReply(FakeServer &server, const QString &hash, const QByteArray &body, int status = 200);
/// Drops the file and its information reply.
void removeFile(FakeServer &server, const QString &hash);
/// Where the stored file lies on the server's disk; empty when there is none.
[[nodiscard]] QString storedFilePath(FakeServer &server, const QString &hash);
/// A folder of the server's own for files being put together.
[[nodiscard]] QString storeFolder(FakeServer &server);

/// How one GET of a stored file goes wrong: cut after so many body bytes, or stopped after them.
struct DownloadFault {
    qint64 dropAfter = -1;
    qint64 stallAfter = -1;
};
/// Every GET of a stored file takes this fault until it is set again; none: they go right.
void setDownloadFault(FakeServer &server, std::optional<DownloadFault> fault);

} // namespace pm::fake
