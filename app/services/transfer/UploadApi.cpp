// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/ApiError.h"
#include "services/api/PmApiClient.h"

namespace pm::upload {

namespace {

// Posts one sealed request through the upload client and opens its reply. A refused or
// unanswered request is none (an unreachable server also starts the banner's probe).
QCoro::Task<std::optional<QString>> postSealedOnce(QString operation, QString path, Json body, QString password,
                                                   qint64 uid, HttpSendProgress onSendProgress, HttpAbort abort)
{
    // The result is the opened text of a 200 reply. Sealing and opening stand outside the try
    // below, so a failure in either leaves as an exception, while a failed send becomes none.
    PmApiClient &api = PmApiClient::instance();
    QCoro::Task<EncryptedRequest> sealing = api.buildEncryptedRequest(path, std::move(body), password, uid);
    const EncryptedRequest request = co_await std::move(sealing);
    HttpHeaders headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    HttpResponse response;
    // The catch clauses cover the send alone and part three outcomes: a cancel, a failure that is
    // logged, and a lost connection that is logged and also reported.
    try {
        QCoro::Task<HttpResponse> sending = api.uploadClient().send(
            QByteArray("POST"), QUrl(request.url, QUrl::StrictMode), headers, request.body, 0, nullptr,
            std::move(onSendProgress), abort);
        response = co_await std::move(sending);
    } catch (const RequestAborted &) {
        // A cancel must reach the caller as an exception. Returned as none, it would look like a
        // refused request.
        throw;
    } catch (const HttpFailure &e) {
        appLogger().error(operation + QStringLiteral(" failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    } catch (const NetworkFailure &e) {
        // Reported for NetworkFailure and not for HttpFailure, so a refusal does not count as a
        // lost connection.
        PmApiClient::instance().reportConnectionFailure();
        appLogger().error(operation + QStringLiteral(" failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // The client is fetched again after the awaits, and the success signal goes out before the
    // status test. A response that came back with another status still emits it and then gives
    // none, without a log entry here.
    PmApiClient &after = PmApiClient::instance();
    emit after.requestSucceeded();
    if (response.status != 200 || response.body.isEmpty())
        co_return std::nullopt;
    // The key belongs to this very request, so a repeated request, sealed anew, opens its reply
    // with its own key.
    const QString text = PmApiClient::decryptResponse(response.body, request.aesKey);
    // The note handler sees the decoded reply before readReply does, so it also runs for a reply
    // that holds "success": false.
    after.handleServerNote(PmApiClient::decodeJsonMap(text));
    co_return text;
}

// With fail, an expired-token reply goes through readReply like any other. With renewAndRepeat,
// the token is renewed and the request sent once more.
enum class OnExpiredToken { fail, renewAndRepeat };

// Sends through postSealedOnce, repeats at most once after an expired token, and passes the last
// text to readReply. None therefore covers an unanswered request as well as a refusal in the
// reply.
QCoro::Task<std::optional<Json>> postSealed(QString operation, QString path, Json body, QString password, qint64 uid,
                                            HttpSendProgress onSendProgress, HttpAbort abort,
                                            OnExpiredToken onExpired = OnExpiredToken::fail)
{
    // Read before the first await, because the shared credentials can change while the request is
    // under way. The renewal is told which token was in place when this request began.
    const std::optional<QString> tokenBefore = PmApiClient::instance().credentials().token;
    // Kept for the one repeat after a renewal, which seals it again under the new token.
    const std::optional<Json> kept = onExpired == OnExpiredToken::renewAndRepeat ? std::optional<Json>(body)
                                                                                 : std::nullopt;
    // The body is moved, since a copy exists if a repeat is possible. The progress callback is
    // copied because the second send needs it too.
    QCoro::Task<std::optional<QString>> first = postSealedOnce(operation, path, std::move(body), password, uid,
                                                               onSendProgress, abort);
    std::optional<QString> text = co_await std::move(first);
    // Without a kept body or a reply text there is nothing to repeat, and the expiry test is
    // skipped.
    if (text && kept) {
        const std::optional<Json> map = PmApiClient::decodeJsonMap(text);
        if (map && ApiError::fromJson(*map).isTokenExpired()) {
            QCoro::Task<bool> renewing = PmApiClient::instance().renewAfterExpiredToken(tokenBefore);
            const bool repeat = co_await std::move(renewing);
            // When the renewal gives false, the first reply stays in text and is read below as it
            // is.
            if (repeat) {
                QCoro::Task<std::optional<QString>> again = postSealedOnce(operation, path, *kept, password, uid,
                                                                           onSendProgress, abort);
                // The second result replaces the first even when it is none, and it is not tested
                // for expiry again, which rules out a loop.
                text = co_await std::move(again);
            }
        }
    }
    if (!text)
        co_return std::nullopt;
    co_return readReply(*text);
}

} // namespace

std::optional<Json> readReply(const QString &text)
{
    std::optional<Json> reply = PmApiClient::decodeJsonMap(text);
    if (!reply)
        return std::nullopt;
    // The kind is tested before get<bool>(), which throws on a value that is not a boolean. A
    // reply without the member passes.
    if (const Json *success = json::member(*reply, "success");
        success && success->is_boolean() && !success->get<bool>())
        return std::nullopt;
    return reply;
}

std::optional<QString> replyText(const Json &reply, const char *name)
{
    const Json *member = json::member(reply, name);
    // A null member counts as absent, so the exception below is kept for values such as a number
    // or an object.
    if (!member || member->is_null())
        return std::nullopt;
    if (!member->is_string())
        throw ReplyFailure(std::string("reply member ") + name + " is not text");
    return json::toQt(member->get<std::string>());
}

QCoro::Task<std::optional<Json>> uploadFileBase64(qint64 uid, QString password, QString fileName, QByteArray base64,
                                                  HttpAbort abort)
{
    Json body = Json::object();
    body["filename"] = fileName.toStdString();
    body["file_b64"] = base64.toStdString();
    // The body holds its own copy by now. Emptying the parameter drops this coroutine's hold on
    // the text, which would otherwise last until the reply arrives.
    base64 = QByteArray();
    QCoro::Task<std::optional<Json>> posting = postSealed(
        QStringLiteral("uploadFileBase64"), QStringLiteral("/file/upload_file"), std::move(body), password, uid,
        HttpSendProgress(), abort, OnExpiredToken::renewAndRepeat);
    co_return co_await std::move(posting);
}

// Goes through secretPost instead of postSealed, so it takes neither a progress callback nor an
// abort. None means no text came back or the reply says "success": false.
QCoro::Task<std::optional<Json>> instantUpload(qint64 uid, QString password, QString fileName, QString hash)
{
    Json body = Json::object();
    body["filename"] = fileName.toStdString();
    body["file_hash"] = hash.toStdString();
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/file/instant_upload"), std::move(body), uid, password);
    const std::optional<QString> text = co_await std::move(posting);
    if (!text)
        co_return std::nullopt;
    co_return readReply(*text);
}

QCoro::Task<std::optional<Json>> uploadChunk(QByteArray base64, qint64 index, qint64 total, QString expectedHash,
                                             std::optional<QString> fileId, QString fileName,
                                             HttpSendProgress onSendProgress, QString password, qint64 uid,
                                             HttpAbort abort)
{
    // The server reads the members in this order.
    Json body = Json::object();
    body["filename"] = fileName.toStdString();
    body["chunk_index"] = index;
    body["chunk_total"] = total;
    body["chunk_data"] = base64.toStdString();
    // Base64 grows data by a third: a chunk of 5,242,880 bytes is 6,990,508 characters. Letting go
    // of the parameter avoids holding that text here beside the body during the send.
    base64 = QByteArray();
    // The member is left out, not sent as null, when there is no id yet. Its place between
    // chunk_data and expected_hash is part of the order named above.
    if (fileId)
        body["file_id"] = fileId->toStdString();
    body["expected_hash"] = expectedHash.toStdString();
    // The default OnExpiredToken::fail applies, so no second copy of the chunk is kept and an
    // expired token leads to no repeat here.
    QCoro::Task<std::optional<Json>> posting = postSealed(QStringLiteral("uploadChunk"),
                                                          QStringLiteral("/file/chunked_upload"), std::move(body),
                                                          password, uid, std::move(onSendProgress), abort);
    co_return co_await std::move(posting);
}

} // namespace pm::upload
