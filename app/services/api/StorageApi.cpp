// SPDX-License-Identifier: GPL-3.0-or-later
#include "StorageApi.h"

#include "PmApiClient.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"

namespace pm::api {

namespace {
// Sends the signed-in user's storage requests as secret POSTs and turns the reply texts into JSON
// or a yes/no answer. The four requests go through post, which reads uid and password from the
// AuthState singleton at each call and yields nullopt without sending when either is absent. The
// callers handle that nullopt the same way as a request that brought no reply, so a missing
// session needs no check of its own in them.
QCoro::Task<std::optional<QString>> post(QString path, Json fields)
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    if (!uid || !password)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(std::move(path), std::move(fields),
                                                                                     uid, password);
    co_return co_await std::move(posting);
}
} // namespace

Json readUserFiles(const QString &reply)
{
    QString error;
    std::optional<Json> value = json::parse(reply, &error);
    if (!value) {
        appLogger().error(QStringLiteral("getUserFiles parse failed"), error);
        return Json::array();
    }
    // Valid JSON of another kind, such as an object or null, ends here without a log entry;
    // callers may iterate the result as an array either way.
    if (!value->is_array())
        return Json::array();
    return std::move(*value);
}

QCoro::Task<std::optional<Json>> getStorageInfo()
{
    QCoro::Task<std::optional<QString>> posting = post(QStringLiteral("/file/get_storage_info"), Json::object());
    const std::optional<QString> reply = co_await std::move(posting);
    // decodeJsonMap reports an unusable reply by throwing. The await stands before this try, so
    // only decoding failures become nullopt here.
    try {
        co_return PmApiClient::decodeJsonMap(reply);
    } catch (...) {
        appLogger().warning(QStringLiteral("getStorageInfo: reply is no object"), currentFailureText());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> getUserFiles()
{
    QCoro::Task<std::optional<QString>> posting = post(QStringLiteral("/file/get_user_files"), Json::object());
    const std::optional<QString> reply = co_await std::move(posting);
    // Nullopt means that nothing came back, while an empty array means that a reply came but held
    // no usable list or no files.
    if (!reply)
        co_return std::nullopt;
    co_return readUserFiles(*reply);
}

QCoro::Task<bool> deleteFile(QString hash)
{
    QCoro::Task<std::optional<QString>> posting = post(QStringLiteral("/file/delete_file"),
                                                       Json{{"hash", hash.toStdString()}});
    const std::optional<QString> reply = co_await std::move(posting);
    co_return PmApiClient::isTrueResponse(reply);
}

QCoro::Task<bool> dereferenceFile(QString hash)
{
    QCoro::Task<std::optional<QString>> posting = post(QStringLiteral("/file/dereference_file"),
                                                       Json{{"hash", hash.toStdString()}});
    const std::optional<QString> reply = co_await std::move(posting);
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace pm::api
