// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdminAccountsApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/SecretCall.h"
#include "services/api/info/AccountLookups.h"

#include <QSet>

#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace pm::api {

namespace {

// QDateTime holds milliseconds in a qint64; keep well inside it so the arithmetic cannot overflow.
constexpr double kMaxSeconds = 9.0e12;

// Missing and not a text both give none, while an empty text is kept as a value. readUserPage()
// relies on this to test that a member is there and is a text.
std::optional<QString> textMember(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string &>());
}

// Lenient, unlike optionalNumber(): a missing member, a text or a number outside qint64 counts as
// 0, and 12.7 as 12.
qint64 countMember(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    return v ? truncatedInteger(*v).value_or(0) : 0;
}

/// A member that must be a number or null when present; a text or another kind is a fault of the reply.
std::optional<qint64> optionalNumber(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw std::runtime_error(std::string(key) + " is not a number");
    // Fractions are cut, so 3.9 gives 3. A number too large for qint64 gives none here and does
    // not throw.
    return truncatedInteger(*v);
}

// Only a missing or null member gives none; another kind or a time out of range throws, so the
// caller needs a catch around it.
std::optional<QDateTime> optionalTime(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw std::runtime_error(std::string(key) + " is not a number");
    std::optional<QDateTime> time = timeFromSeconds(*v);
    if (!time)
        throw std::runtime_error(std::string(key) + " is out of range");
    return time;
}

/// A change whose reply is the plain verdict ("True" at the end).
QCoro::Task<bool> postVerdict(const char *path, Json body, qint64 uid, QString password)
{
    // The body and password are held by value because callers return this task without waiting,
    // and their locals are gone when it resumes. The path is only a pointer, so it has to be a
    // literal or something else that outlives the request.
    const std::optional<QString> reply = co_await postSecret(path, std::move(body), uid, std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

// The account calls name their target "change_uid"; the file and punishment calls use "target_uid"
// and build their own bodies.
Json accountBody(qint64 target)
{
    Json body = Json::object();
    body["change_uid"] = target;
    return body;
}

// Throws on a member of the wrong kind. readPunishments() catches that and gives up the whole
// list, so no half-read punishment is shown.
Punishment readPunishment(const Json &object)
{
    if (!object.is_object())
        throw std::runtime_error("a punishment is not an object");
    Punishment p;
    // The calls with a discarded result are there for their checks: a text in "revoked_at" fails
    // the reply even though the value is not kept.
    p.expiresAt = optionalTime(object, "expires_at");
    (void)optionalTime(object, "revoked_at");
    (void)optionalTime(object, "created_at");
    p.id = optionalNumber(object, "id").value_or(0);
    (void)optionalNumber(object, "uid");
    (void)optionalNumber(object, "issued_by");
    const Json *kind = json::member(object, "kind");
    if (kind && !kind->is_null() && !kind->is_string())
        throw std::runtime_error("kind is not a text");
    // Missing or null reads as an empty text, which punishmentKindFromWire() turns into a warning.
    p.kind = punishmentKindFromWire(kind && kind->is_string() ? json::toQt(kind->get<std::string>()) : QString());
    const Json *reason = json::member(object, "reason");
    if (reason && !reason->is_null() && !reason->is_string())
        throw std::runtime_error("reason is not a text");
    p.reason = reason && reason->is_string() ? json::toQt(reason->get<std::string>()) : QString();
    const Json *active = json::member(object, "active");
    // Only a true boolean counts as active. Unlike the members above, another kind such as the
    // number 1 does not throw but reads as false.
    p.active = active && active->is_boolean() && active->get<bool>();
    return p;
}

} // namespace

// The match is exact and case counts. Any other text becomes warn, so "Ban" reads as a warning.
PunishmentKind punishmentKindFromWire(const QString &text)
{
    if (text == QLatin1String("mute"))
        return PunishmentKind::mute;
    if (text == QLatin1String("ban"))
        return PunishmentKind::ban;
    return PunishmentKind::warn;
}

QString punishmentKindWire(PunishmentKind kind)
{
    switch (kind) {
    case PunishmentKind::warn: return QStringLiteral("warn");
    case PunishmentKind::mute: return QStringLiteral("mute");
    case PunishmentKind::ban: return QStringLiteral("ban");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can point out a kind added later.
    return QStringLiteral("warn");
}

std::optional<qint64> truncatedInteger(const Json &value)
{
    // Integers skip the way through double, which cannot hold each whole number above 2^53.
    if (value.is_number_integer())
        return json::exactInteger(value);
    if (!value.is_number_float())
        return std::nullopt;
    const double d = value.get<double>();
    // 2^63 is the first double past qint64; the bounds are exact in binary.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    // The cast is defined only because of the range check above. Rounding goes toward zero: 7.9
    // gives 7 and -7.9 gives -7.
    return static_cast<qint64>(std::trunc(d));
}

// Accepts fractions and times before 1970, rounding to the nearest millisecond: 1.5 gives 1500 ms
// and -0.25 gives -250 ms. A value that is not a number, or lies beyond kMaxSeconds either way,
// gives none.
std::optional<QDateTime> timeFromSeconds(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double seconds = value.get<double>();
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

// Accepts a page as a whole or not at all: one bad account gives none, so a shortened list cannot
// pass for a full page. An empty "users" array is a valid page without users.
std::optional<UserPage> readUserPage(const std::optional<QString> &text, const QString &baseUrl)
{
    try {
        const std::optional<Json> map = PmApiClient::decodeJsonMap(text);
        if (!map)
            return std::nullopt;
        const Json *users = json::member(*map, "users");
        if (!users || !users->is_array())
            return std::nullopt;
        const Json *pagination = json::member(*map, "pagination");
        // Pagination may be missing, and the page then carries none. If the member is there it
        // must be an object, so even a null fails the reply.
        if (pagination && !pagination->is_object())
            return std::nullopt;
        UserPage page;
        if (pagination) {
            Pagination p;
            p.page = countMember(*pagination, "page");
            p.total = countMember(*pagination, "total");
            p.totalPages = countMember(*pagination, "total_pages");
            const Json *more = json::member(*pagination, "has_more");
            p.hasMore = more && more->is_boolean() && more->get<bool>();
            page.pagination = p;
        }
        for (const Json &account : *users) {
            if (!account.is_object())
                return std::nullopt;
            const Json *uid = json::member(account, "uid");
            // The avatar address needs the uid as text: a text is taken as it is, the number 42
            // becomes "42", and a missing uid becomes "null".
            const QString uidText = !uid ? QStringLiteral("null")
                : uid->is_string()       ? json::toQt(uid->get<std::string>())
                                         : json::toQt(uid->dump());
            std::optional<UserProfile> profile = UserProfile::fromJson(account, avatarAddress(baseUrl, uidText), 0);
            // "username" and "stat" are tested on the raw account as well, so a profile that was
            // built without them is still refused.
            if (!profile || !textMember(account, "username") || !textMember(account, "stat"))
                return std::nullopt;
            page.users.append(std::move(*profile));
        }
        return page;
    } catch (...) {
        appLogger().error(QStringLiteral("manageListUsers parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// Reports faults in two ways: none for a missing reply or one that is not an array, an exception
// for an entry that is not an object. A caller has to handle both, as adminGetAllFiles() does.
std::optional<std::vector<ServerFileEntry>> readServerFiles(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    std::optional<Json> decoded = json::parse(*text);
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    std::vector<ServerFileEntry> out;
    out.reserve(decoded->size());
    for (Json &element : *decoded) {
        if (!element.is_object())
            throw std::runtime_error("a file entry is not an object");
        ServerFileEntry e;
        // Without a usable uid the entry stays ownerless, and summarizeServerFiles() counts it as
        // such. It is not given uid 0.
        if (const Json *uid = json::member(element, "uid"))
            e.uid = truncatedInteger(*uid);
        e.size = countMember(element, "size");
        e.refCount = countMember(element, "ref_count");
        e.uploadUserCount = countMember(element, "upload_user_count");
        // Has to come after the reads above, since the move takes the members out of the element.
        // The array is decoded as non-const to allow it.
        e.raw = std::move(element);
        out.push_back(std::move(e));
    }
    return out;
}

// The texts are looked up in raw at each call and not stored, so raw must stay whole for as long
// as the entry is in use.
std::optional<QString> ServerFileEntry::hash() const { return textMember(raw, "hash"); }
std::optional<QString> ServerFileEntry::fileName() const { return textMember(raw, "file_name"); }
std::optional<QString> ServerFileEntry::username() const { return textMember(raw, "username"); }

// Sums up only the rows listed in shown, whose values must be valid indexes into files. Owners 3,
// 3, 5 and two files without an owner give 5 files and 3 users, as the ownerless ones count
// together as one.
ServerFileSummary summarizeServerFiles(const std::vector<ServerFileEntry> &files, const std::vector<qsizetype> &shown)
{
    ServerFileSummary s;
    std::unordered_set<qint64> owners;
    // Only a starting size, assuming about four files per owner: 100 rows reserve 26 places, and
    // the set grows if there are more.
    owners.reserve(shown.size() / 4 + 1);
    bool withoutOwner = false;
    for (const qsizetype i : shown) {
        const ServerFileEntry &e = files[size_t(i)];
        // Counted before the size is looked at, so a file whose size is left out of the total
        // still counts as a file.
        ++s.files;
        if (e.uid)
            owners.insert(*e.uid);
        else
            withoutOwner = true;
        // A negative or absurd size from the server must not wrap the total.
        if (e.size > 0 && s.totalBytes <= std::numeric_limits<qint64>::max() - e.size)
            s.totalBytes += e.size;
    }
    s.users = qint64(owners.size()) + (withoutOwner ? 1 : 0);
    return s;
}

// None means that no usable reply came, while an empty list means an account without punishments;
// callers should keep the two apart.
std::optional<QList<Punishment>> readPunishments(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        const std::optional<Json> decoded = json::parse(*text);
        if (!decoded || !decoded->is_object())
            return std::nullopt;
        const Json *list = json::member(*decoded, "punishments");
        if (!list || !list->is_array())
            return std::nullopt;
        QList<Punishment> out;
        out.reserve(qsizetype(list->size()));
        for (const Json &element : *list)
            out.append(readPunishment(element));
        return out;
    } catch (...) {
        appLogger().error(QStringLiteral("listPunishments parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// The result is an error code, so none means success. Without a reply it is "network", for a reply
// that is not an object "invalid_response", and otherwise the server's own error text.
std::optional<QString> readPunishmentCreated(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("network");
    try {
        const std::optional<Json> decoded = json::parse(*text);
        if (!decoded || !decoded->is_object())
            return QStringLiteral("invalid_response");
        const Json *success = json::member(*decoded, "success");
        // Only a true boolean is success; the text "true" falls through to the error branch.
        if (success && success->is_boolean() && success->get<bool>())
            return std::nullopt;
        const std::optional<QString> error = textMember(*decoded, "error");
        // A refusal without a reason still needs a code, or it would look like success to a caller
        // that tests for emptiness: {"success": false} gives "unknown".
        return error && !error->isEmpty() ? *error : QStringLiteral("unknown");
    } catch (...) {
        appLogger().error(QStringLiteral("createPunishment parse failed"), currentFailureText());
        return QStringLiteral("invalid_response");
    }
}

// Asks for 50 accounts at a time and sends the page number unchanged. baseUrl plays no part in the
// request; it only serves to build the avatar addresses.
QCoro::Task<std::optional<UserPage>> manageListUsers(qint64 uid, QString password, QString baseUrl, qint64 page)
{
    Json body = Json::object();
    body["page"] = page;
    body["page_size"] = 50;
    const std::optional<QString> reply = co_await postSecret("/auth/manage/list", std::move(body), uid,
                                                             std::move(password));
    co_return readUserPage(reply, baseUrl);
}

// Name, password and role are sent in each case, while an empty email, sign or introduction is
// left out of the body.
QCoro::Task<bool> manageCreateUser(qint64 uid, QString password, NewAccount account)
{
    Json body = Json::object();
    body["username"] = json::toStd(account.username);
    body["target_password"] = json::toStd(account.password);
    body["new_auth"] = json::toStd(account.role);
    if (!account.email.isEmpty())
        body["email"] = json::toStd(account.email);
    if (!account.sign.isEmpty())
        body["sign"] = json::toStd(account.sign);
    if (!account.introduction.isEmpty())
        body["introduction"] = json::toStd(account.introduction);
    return postVerdict("/auth/manage/create", std::move(body), uid, std::move(password));
}

// An unset member is left out, but one set to an empty text is sent, unlike in manageCreateUser().
// With only sign set to "", the body holds "change_uid" and an empty "sign". The role is not part
// of this call; changeAuth() sends it.
QCoro::Task<bool> manageUpdateUser(qint64 uid, QString password, qint64 target, AccountChanges changes)
{
    Json body = accountBody(target);
    // Writes into body by reference, so each put() has to run before the body is moved into the
    // request.
    const auto put = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body[key] = json::toStd(*value);
    };
    put("username", changes.username);
    put("target_password", changes.password);
    put("email", changes.email);
    put("sign", changes.sign);
    put("introduction", changes.introduction);
    return postVerdict("/auth/manage/update", std::move(body), uid, std::move(password));
}

QCoro::Task<bool> changeAuth(qint64 uid, QString password, qint64 target, QString role)
{
    Json body = accountBody(target);
    body["new_auth"] = json::toStd(role);
    return postVerdict("/auth/change_auth", std::move(body), uid, std::move(password));
}

// Sends nothing but the target. A ban with a reason or a duration goes through createPunishment().
QCoro::Task<bool> manageBanUser(qint64 uid, QString password, qint64 target)
{
    return postVerdict("/auth/manage/ban", accountBody(target), uid, std::move(password));
}

QCoro::Task<bool> manageDeleteUser(qint64 uid, QString password, qint64 target)
{
    return postVerdict("/auth/manage/delete", accountBody(target), uid, std::move(password));
}

QCoro::Task<std::optional<std::vector<ServerFileEntry>>> adminGetAllFiles(qint64 uid, QString password,
                                                                          std::optional<qint64> target)
{
    Json body = Json::object();
    // Without a target the key is left out and not sent as null.
    if (target)
        body["target_uid"] = *target;
    const std::optional<QString> reply = co_await postSecret("/file/admin_get_all_files", std::move(body), uid,
                                                             std::move(password));
    // Covers the reading alone: readServerFiles() may throw, and that becomes none like its other
    // failures. The request stands outside, so an exception from it would reach the caller.
    try {
        co_return readServerFiles(reply);
    } catch (...) {
        appLogger().error(QStringLiteral("adminGetAllFiles parse failed"), currentFailureText());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> adminForceDeleteFile(qint64 uid, QString password, QString hash)
{
    Json body = Json::object();
    body["hash"] = json::toStd(hash);
    return postVerdict("/file/admin_force_delete_file", std::move(body), uid, std::move(password));
}

QCoro::Task<std::optional<QList<Punishment>>> listPunishments(qint64 uid, QString password, qint64 target)
{
    Json body = Json::object();
    body["target_uid"] = target;
    const std::optional<QString> reply = co_await postSecret("/punishment/list", std::move(body), uid,
                                                             std::move(password));
    co_return readPunishments(reply);
}

// As with readPunishmentCreated(), none means that the punishment was created and a text says why
// it was not.
QCoro::Task<std::optional<QString>> createPunishment(qint64 uid, QString password, qint64 target, PunishmentKind kind,
                                                     QString reason, std::optional<qint64> durationSeconds)
{
    Json body = Json::object();
    body["target_uid"] = target;
    body["kind"] = json::toStd(punishmentKindWire(kind));
    body["reason"] = json::toStd(reason);
    // An unset duration leaves the key out, while 0 is a value and is sent.
    if (durationSeconds)
        body["duration_seconds"] = *durationSeconds;
    const std::optional<QString> reply = co_await postSecret("/punishment/create", std::move(body), uid,
                                                             std::move(password));
    co_return readPunishmentCreated(reply);
}

// Takes the id of the punishment, as listPunishments() returns it, and not the uid of the punished
// account. An entry whose reply had no id carries 0.
QCoro::Task<bool> revokePunishment(qint64 uid, QString password, qint64 punishmentId)
{
    Json body = Json::object();
    body["punishment_id"] = punishmentId;
    return postVerdict("/punishment/revoke", std::move(body), uid, std::move(password));
}

} // namespace pm::api
