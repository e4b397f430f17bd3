// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "services/api/PmHttpClient.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// The server's three upload requests, each one sealed envelope. Files travel through the API
// client's upload client, whose limits (15 s to connect, 30 min between two moves of bytes) fit
// requests of megabytes.
namespace pm::upload {

/// A reply member of the wrong kind: the upload cannot trust the rest of the reply.
class ReplyFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An opened reply as the upload paths read it: the object, or none when the text is not a JSON
/// object or holds "success": false (a "success" of any other kind does not fail it). Throws
/// when the text begins with "{" and is not JSON.
[[nodiscard]] std::optional<Json> readReply(const QString &text);
/// A text member of a reply; none when absent or null. Throws ReplyFailure for another kind.
[[nodiscard]] std::optional<QString> replyText(const Json &reply, const char *name);

/// The whole file as base64 to "/file/upload_file".
QCoro::Task<std::optional<Json>> uploadFileBase64(qint64 uid, QString password, QString fileName, QByteArray base64,
                                                  HttpAbort abort);
/// Only the file's hash to "/file/instant_upload".
QCoro::Task<std::optional<Json>> instantUpload(qint64 uid, QString password, QString fileName, QString hash);
/// One chunk to "/file/chunked_upload". None when the server refused it or could not be
/// reached (logged "uploadChunk failed"); sealing failures and a 200 reply that cannot be
/// opened throw, and so does a cancel (RequestAborted).
QCoro::Task<std::optional<Json>> uploadChunk(QByteArray base64, qint64 index, qint64 total, QString expectedHash,
                                             std::optional<QString> fileId, QString fileName,
                                             HttpSendProgress onSendProgress, QString password, qint64 uid,
                                             HttpAbort abort);

} // namespace pm::upload
