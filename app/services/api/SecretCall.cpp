// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretCall.h"

#include "PmApiClient.h"
#include "core/Json.h"

#include <stdexcept>

namespace pm::api {

// Wraps PmApiClient for request code: postSecret copies the path into a QString before awaiting
// the POST, and decodeReply turns unparsable text into an exception.
QCoro::Task<std::optional<QString>> postSecret(const char *path, Json body, qint64 uid, QString password)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QString::fromLatin1(path), std::move(body), uid, std::move(password));
    co_return co_await posting;
}

Json decodeReply(const QString &text)
{
    std::optional<Json> value = json::parse(text);
    if (!value)
        throw std::runtime_error("the reply is not JSON");
    // Without the move, returning *value would copy the whole JSON tree.
    return std::move(*value);
}

} // namespace pm::api
