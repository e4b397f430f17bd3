// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountLookups.h"

#include "BoundedWorkers.h"
#include "core/Json.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <QSet>

#include <stdexcept>

namespace pm::api {

namespace {

Json parseObject(const QByteArray &body)
{
    QString why;
    auto value = json::parse(QByteArrayView(body), &why);
    if (!value)
        throw std::runtime_error("reply is not JSON: " + why.toStdString());
    if (!value->is_object())
        throw std::runtime_error("reply is not a JSON object");
    return std::move(*value);
}

UserProfile readProfile(const Json &object, const QString &base, const QString &uid, qint64 version)
{
    auto profile = UserProfile::fromJson(object, avatarAddress(base, uid), version);
    if (!profile)
        throw std::runtime_error("profile of uid " + uid.toStdString() + " cannot be read");
    return std::move(*profile);
}

} // namespace

QString avatarAddress(const QString &baseUrl, const QString &uid)
{
    return baseUrl + QStringLiteral("/avatar/get_avatar/user/") + uid;
}

std::optional<UserProfile> readUidReply(const QByteArray &body, const QString &base, qint64 uid, qint64 avatarVersion)
{
    const Json object = parseObject(body);
    if (object.empty())
        return std::nullopt;
    return readProfile(object, base, QString::number(uid), avatarVersion);
}

void readUidsReply(const QByteArray &body, const QString &base,
                   const std::function<void(qint64, const UserProfile &)> &take)
{
    const Json object = parseObject(body);
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const QString name = json::toQt(it.key());
        const qint64 uid = name.toLongLong(&ok, 10);
        if (!ok || !it.value().is_object())
            continue;
        take(uid, readProfile(it.value(), base, QString::number(uid), 0));
    }
}

std::optional<UserProfile> readSelfReply(const Json &object, const QString &base, qint64 avatarVersion)
{
    const Json *uidMember = json::member(object, "uid");
    if (object.empty() || !uidMember || uidMember->is_null())
        return std::nullopt;
    QString uidText;
    if (uidMember->is_number_float()) {
        // A number past the 64-bit range (1e300) has no whole uid: converting it is undefined.
        const double value = uidMember->get<double>();
        if (!(value >= -0x1p63 && value < 0x1p63))
            throw std::runtime_error("the uid is out of range");
        uidText = QString::number(static_cast<qint64>(value));
    } else if (uidMember->is_string())
        uidText = json::toQt(uidMember->get_ref<const std::string &>());
    else
        uidText = json::dumpString(*uidMember);
    return readProfile(object, base, uidText, avatarVersion);
}

QCoro::Task<std::optional<UserProfile>> getUserByUid(QString base, qint64 uid, qint64 avatarVersion)
{
    std::exception_ptr failure;
    try {
        auto &client = PmApiClient::instance();
        const HttpResponse response = co_await client.get(base + QStringLiteral("/auth/uid/") + QString::number(uid));
        if (response.status != 200)
            co_return std::nullopt;
        co_return readUidReply(response.body, base, uid, avatarVersion);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("getUserByUid %1 failed").arg(uid), describeFailure(failure));
    co_return std::nullopt;
}

QCoro::Task<QMap<qint64, std::optional<UserProfile>>> getUsersByUids(QString base, QList<qint64> uids)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    for (qint64 uid : uids) {
        if (uid > 0 && !seen.contains(uid)) {
            seen.insert(uid);
            ids.append(uid);
        }
    }
    QMap<qint64, std::optional<UserProfile>> result;
    if (ids.isEmpty())
        co_return result;

    std::exception_ptr failure;
    bool unreachable = false;
    try {
        auto &client = PmApiClient::instance();
        QStringList batch;
        for (qint64 uid : ids.mid(0, kUidBatchSize))
            batch.append(QString::number(uid));
        Json query = Json::object();
        query["uids"] = json::toStd(batch.join(QLatin1Char(',')));
        const QString url =
            PmApiClient::buildUrl(base, QStringLiteral("/auth/uids"), query).toString(QUrl::FullyEncoded);
        const HttpResponse response = co_await client.get(url);
        if (response.status == 200) {
            readUidsReply(response.body, base,
                          [&result](qint64 uid, const UserProfile &profile) { result.insert(uid, profile); });
        }
    } catch (const NetworkFailure &) {
        failure = std::current_exception();
        unreachable = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (unreachable) {
        // One request per user would only wait out the same dead connection again, many times over.
        appLogger().warning(QStringLiteral("getUsersByUids failed: ") + describeFailure(failure));
        for (qint64 uid : ids) {
            if (!result.contains(uid))
                result.insert(uid, std::nullopt);
        }
        co_return result;
    }
    if (failure)
        appLogger().warning(QStringLiteral("getUsersByUids failed, falling back to per-uid: ")
                            + describeFailure(failure));

    QList<qint64> missing;
    for (qint64 uid : ids) {
        if (!result.contains(uid))
            missing.append(uid);
    }
    // Workers write straight into this frame's map, which outlives them.
    co_await info::runWithLimit(missing.size(), kParallelSingleLookups,
                                [&result, &missing, &base](qsizetype index) -> QCoro::Task<void> {
                                    const qint64 uid = missing.at(index);
                                    result.insert(uid, co_await getUserByUid(base, uid));
                                });
    co_return result;
}

QCoro::Task<std::optional<UserProfile>> getSelfProfile(QString base, std::optional<qint64> uid,
                                                       std::optional<QString> password, qint64 avatarVersion)
{
    auto &client = PmApiClient::instance();
    const auto reply = co_await client.secretPost(QStringLiteral("/auth/query_self"), Json::object(), uid, password);
    if (!reply)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const auto object = PmApiClient::decodeJsonMap(reply);
        if (!object)
            co_return std::nullopt;
        co_return readSelfReply(*object, base, avatarVersion);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("getSelfProfile parse failed"), describeFailure(failure));
    co_return std::nullopt;
}

} // namespace pm::api
