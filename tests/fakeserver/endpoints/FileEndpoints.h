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

/// Stores a file under its hash: GET /file/get_file/<hash> (Range, ETag), HEAD of it, and a
/// get_file_info record made from it unless one is set.
void putFile(FakeServer &server, const QString &hash, const StoredFile &file);
/// What /file/get_file_info/<hash> answers, as it stands (any text, any status).
void setFileInfoReply(FakeServer &server, const QString &hash, const QByteArray &body, int status = 200);
/// Drops the file and its information reply.
void removeFile(FakeServer &server, const QString &hash);

} // namespace pm::fake
