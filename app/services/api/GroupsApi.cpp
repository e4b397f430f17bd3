// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupsApi.h"

#include "ApiError.h"
#include "PmApiClient.h"
#include "SecretCall.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"

#include <QStringDecoder>
#include <QUrl>

#include <stdexcept>

namespace pm::api {

namespace {

// The row reader uses the cells 0 to 8, so nine is the shortest row in which the last of them
// exists. Longer rows are accepted and their extra cells ignored.
constexpr size_t kGroupRowSize = 9;

// A JSON array, or a text holding one; numbers inside become integers.
Json readMemberCell(const Json &value)
{
    // Starting from an empty array means the result is an array whatever the cell holds: the text
    // "[1, 2]" gives [1, 2], while a null, a number or the text "abc" gives [].
    Json list = Json::array();
    if (value.is_array()) {
        list = value;
    } else if (value.is_string()) {
        const auto parsed = json::parse(QByteArrayView(value.get_ref<const std::string &>()));
        if (parsed && parsed->is_array())
            list = *parsed;
    }
    for (Json &member : list) {
        if (member.is_number()) {
            // A number that cannot be read as an integer stays as it was sent, and so do entries
            // that are no numbers.
            if (const auto whole = parseLooseInt(member))
                member = *whole;
        }
    }
    return list;
}

// The body as UTF-8, read in the character set the reply names; UTF-8 when it names none or
// one this build cannot read.
QByteArray utf8Body(const QByteArray &body, QByteArrayView contentType)
{
    // Lower-casing lets "Charset=" match too. The name that is cut out is then lower case as well.
    const QByteArray type = contentType.toByteArray().toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at < 0)
        return body;
    // Eight is the length of "charset=". From a type ending in charset="ISO-8859-1"; x=y this
    // leaves "iso-8859-1"; x=y, the cut at the semicolon leaves the quoted name, and the steps
    // below take off blanks and quotes, giving iso-8859-1.
    QByteArray name = type.mid(at + 8);
    if (const qsizetype end = name.indexOf(';'); end >= 0)
        name.truncate(end);
    name = name.trimmed();
    // The size test is for a name that is one single quote mark: it both starts and ends with a
    // quote, yet there is no pair to take off.
    if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
        name = name.mid(1, name.size() - 2);
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(name.constData());
    // A body that needs no conversion goes back byte for byte, without a round trip through
    // QString.
    if (!encoding || *encoding == QStringConverter::Utf8)
        return body;
    QStringDecoder decode(*encoding);
    const QString text = decode(body);
    return text.toUtf8();
}

// An absent message and a blank one both become an empty text, so callers need only one test.
QString trimmedMessage(const std::optional<QString> &message) { return message ? message->trimmed() : QString(); }

// Builds a new object on each call, which callers are free to extend with their own members.
Json gidBody(qint64 gid) { return Json{{"gid", gid}}; }

/// A uid sent as an integer, a whole float or a decimal text; only positive ones name a user.
std::optional<qint64> memberUid(const Json &entry)
{
    const Json *value = json::member(entry, "uid");
    if (!value)
        return std::nullopt;
    std::optional<qint64> uid;
    if (value->is_number_integer()) {
        uid = json::exactInteger(*value);
    } else if (value->is_number_float()) {
        const double d = value->get<double>();
        // The range is tested before the cast because converting a double that does not fit qint64
        // is undefined behaviour. The upper bound lies just under 2^63, about 9.223e18, and a NaN
        // fails both comparisons.
        if (d >= 1 && d < 9.2e18)
            uid = qint64(d);
    } else if (value->is_string()) {
        bool ok = false;
        // Blanks around the digits are allowed, but the rest must be a number throughout: " 42 "
        // gives 42 and "42x" gives none.
        const qint64 parsed = json::toQt(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            uid = parsed;
    }
    if (!uid || *uid <= 0)
        return std::nullopt;
    return uid;
}

// The common end of the calls that are answered by a plain yes or no. The path is kept as a bare
// pointer while the coroutine is suspended, so pass a string literal or something else that
// outlives the await.
QCoro::Task<bool> postForFlag(const char *path, Json body, qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret(path, std::move(body), uid, password);
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace

// The first row with the uid decides, so a later duplicate is not consulted. "Admin" comes back as
// "admin", which lets callers compare without regard to case.
std::optional<QString> GroupMembersReading::roleOf(qint64 uid) const
{
    for (const GroupMemberRow &m : members) {
        if (m.uid == uid)
            return m.role ? std::optional(m.role->toLower()) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<Json> readGroupMembersReply(const QString &text)
{
    try {
        // A reply that is no map and one that makes the decoder throw both end in the handler
        // below. A refusal by the server is logged as a warning instead, with the server's own
        // text.
        std::optional<Json> reply = PmApiClient::decodeJsonMap(text);
        if (!reply)
            throw std::runtime_error("the reply is not a JSON object");
        if (const Json *error = json::member(*reply, "error")) {
            appLogger().warning(QStringLiteral("getGroupMembers server error: ") + jsonValueText(*error));
            return std::nullopt;
        }
        return reply;
    } catch (...) {
        appLogger().error(QStringLiteral("getGroupMembers parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// Lenient about single entries and strict about the list itself: an entry that is no object or has
// no usable uid is skipped, while a missing "members" array fails the whole reading.
std::optional<GroupMembersReading> readGroupMembers(const Json &reply)
{
    const Json *members = reply.is_object() ? json::member(reply, "members") : nullptr;
    if (!members || !members->is_array())
        return std::nullopt;
    GroupMembersReading out;
    for (const Json &entry : *members) {
        if (!entry.is_object())
            continue;
        const std::optional<qint64> uid = memberUid(entry);
        if (!uid)
            continue;
        const std::optional<QString> username = json::string(entry, "username");
        // Trimming only decides whether there is a name at all. A blank name for uid 42 becomes
        // "User 42", while " Bob " is kept with its blanks.
        const bool named = username && !username->trimmed().isEmpty();
        out.members.append(GroupMemberRow{*uid, named ? *username : QStringLiteral("User ") + QString::number(*uid),
                                          json::string(entry, "role")});
    }
    // Settings are optional: without them the hint stays empty and the members are still returned.
    if (const Json *settings = json::member(reply, "settings"); settings && settings->is_object())
        out.enterHint = json::string(*settings, "enter_hint").value_or(QString()).trimmed();
    return out;
}

// Nothing is caught or logged here, so a throw from the decoder passes through to the preview,
// creation, invitation and join calls built on this reader.
std::optional<Json> readGroupReplyMap(const std::optional<QString> &text)
{
    std::optional<Json> map = PmApiClient::decodeJsonMap(text);
    // A refusal is no answer: read as one, it would be an empty preview or a join that "went through".
    if (map && rec::isPresent(*map, "error"))
        return std::nullopt;
    return map;
}

std::optional<qint64> readCreatedGroupId(const std::optional<QString> &text)
{
    const std::optional<Json> map = readGroupReplyMap(text);
    if (!map)
        return std::nullopt;
    // Only a failed read of the gid gets the "createGroup: " prefix. The map is read before the
    // try, so a throw from there passes on unchanged.
    try {
        return rec::integer(*map, "gid");
    } catch (const rec::ReadError &e) {
        throw std::runtime_error(std::string("createGroup: ") + e.what());
    }
}

// The empty list covers no reply, an unreadable reply and a group without requests, and callers
// cannot tell these apart.
QList<Json> readJoinRequests(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<Json> value = json::parse(*text);
    if (!value || !value->is_array())
        return {};
    QList<Json> requests;
    requests.reserve(static_cast<qsizetype>(value->size()));
    for (const Json &entry : *value) {
        // One entry of another kind makes the whole reply unreadable.
        if (!entry.is_object())
            return {};
        requests.append(entry);
    }
    return requests;
}

std::optional<GroupPreview> readGroupPreview(const std::optional<QString> &text)
{
    const std::optional<Json> map = readGroupReplyMap(text);
    if (!map)
        return std::nullopt;
    std::optional<GroupPreview> preview = GroupPreview::fromJson(*map);
    // A map was received at this point, so a failed conversion is reported by a throw. None is
    // left to mean that there was no usable map.
    if (!preview)
        throw std::runtime_error("previewGroup: a member of the reply has the wrong type");
    return preview;
}

// Turns positions into names, so the order of the cells is the contract with the server. Apart
// from the members cell, the values are copied as they came, without a check of their types. Cell
// 4 is not read.
std::optional<Json> readGroupRow(const Json &row)
{
    if (!row.is_array() || row.size() < kGroupRowSize)
        return std::nullopt;
    Json info = Json::object();
    info["gid"] = row[0];
    info["creater"] = row[1];
    info["groupname"] = row[2];
    info["members"] = readMemberCell(row[3]);
    info["enter_hint"] = row[5];
    info["introduction"] = row[6];
    info["allow_direct_join"] = row[7];
    info["require_review"] = row[8];
    return info;
}

QList<Json> readGroupSearch(const QByteArray &body, QByteArrayView contentType)
{
    QString why;
    // The converted body is a temporary that lives until the end of this statement, which keeps
    // the view on it valid while the parser runs.
    const std::optional<Json> decoded = json::parse(QByteArrayView(utf8Body(body, contentType)), &why);
    if (!decoded)
        throw std::runtime_error("group search reply is not JSON: " + why.toStdString());
    QList<Json> groups;
    // JSON of another shape counts as no matches. Only a body that is no JSON at all throws.
    if (!decoded->is_array())
        return groups;
    // Rows that are too short or no arrays are left out without failing the search.
    for (const Json &row : *decoded) {
        if (std::optional<Json> group = readGroupRow(row))
            groups.append(std::move(*group));
    }
    return groups;
}

// The password may be none here, so it is handed to the client's secretPost as it is, not through
// the postSecret helper the other calls use.
QCoro::Task<std::optional<Json>> getGroupMembers(qint64 uid, std::optional<QString> password, qint64 gid)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/group/members"), gidBody(gid), uid, std::move(password));
    const std::optional<QString> text = co_await posting;
    if (!text)
        co_return std::nullopt;
    co_return readGroupMembersReply(*text);
}

QCoro::Task<QList<Json>> getJoinRequests(qint64 uid, QString password, qint64 gid)
{
    const std::optional<QString> reply = co_await postSecret("/group/join_requests", gidBody(gid), uid, password);
    co_return readJoinRequests(reply);
}

// Awaiting this can throw, since the reader's failures are not caught here.
QCoro::Task<std::optional<GroupPreview>> previewGroup(qint64 uid, QString password, qint64 gid)
{
    const std::optional<QString> reply = co_await postSecret("/group/preview", gidBody(gid), uid, password);
    co_return readGroupPreview(reply);
}

QCoro::Task<std::optional<qint64>> createGroup(qint64 uid, QString password, NewGroup group)
{
    Json body = Json::object();
    body["groupname"] = json::toStd(group.groupname);
    body["introduction"] = json::toStd(group.introduction);
    body["enter_hint"] = json::toStd(group.enterHint);
    body["allow_direct_join"] = group.allowDirectJoin;
    body["require_review"] = group.requireReview;
    const std::optional<QString> reply = co_await postSecret("/group/create_group", std::move(body), uid, password);
    co_return readCreatedGroupId(reply);
}

// The changes are laid over a body that already holds the gid, so a change keyed "gid" would
// replace the argument. When changes is no object, the gid is sent alone.
QCoro::Task<bool> updateGroupSettings(qint64 uid, QString password, qint64 gid, Json changes)
{
    Json body = gidBody(gid);
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            body[it.key()] = it.value();
    }
    co_return co_await postForFlag("/group/update_settings", std::move(body), uid, password);
}

QCoro::Task<bool> leaveGroup(qint64 uid, QString password, qint64 gid)
{
    co_return co_await postForFlag("/group/leave", gidBody(gid), uid, password);
}

QCoro::Task<bool> deleteGroup(qint64 uid, QString password, qint64 gid)
{
    co_return co_await postForFlag("/group/delete_group", gidBody(gid), uid, password);
}

QCoro::Task<bool> transferGroupOwner(qint64 uid, QString password, qint64 gid, qint64 newOwner)
{
    Json body = gidBody(gid);
    body["new_owner"] = newOwner;
    co_return co_await postForFlag("/group/transfer_owner", std::move(body), uid, password);
}

// The request is named by its rid alone, and no gid is sent.
QCoro::Task<bool> handleJoinRequest(qint64 uid, QString password, qint64 rid, bool approved)
{
    Json body{{"rid", rid}, {"approved", approved}};
    co_return co_await postForFlag("/group/handle_join_request", std::move(body), uid, password);
}

QCoro::Task<bool> removeGroupMember(qint64 uid, QString password, qint64 gid, qint64 member)
{
    Json body = gidBody(gid);
    body["removed"] = member;
    co_return co_await postForFlag("/group/remove_member", std::move(body), uid, password);
}

QCoro::Task<bool> setGroupAdmin(qint64 uid, QString password, qint64 gid, qint64 member, bool add)
{
    Json body = gidBody(gid);
    // The member's key and the path below are chosen by the same flag and must stay paired:
    // granting sends "added" to add_admin, taking back sends "removed" to remove_admin.
    body[add ? "added" : "removed"] = member;
    co_return co_await postForFlag(add ? "/group/add_admin" : "/group/remove_admin", std::move(body), uid, password);
}

QCoro::Task<std::optional<Json>> inviteToGroup(qint64 uid, QString password, qint64 gid, qint64 invited,
                                               std::optional<QString> message)
{
    Json body = gidBody(gid);
    body["invited_uid"] = invited;
    // A blank note leaves the member out of the body instead of sending an empty text.
    if (const QString note = trimmedMessage(message); !note.isEmpty())
        body["message"] = json::toStd(note);
    const std::optional<QString> reply = co_await postSecret("/group/invite", std::move(body), uid, password);
    co_return readGroupReplyMap(reply);
}

QCoro::Task<bool> uploadGroupAvatar(qint64 uid, QString password, qint64 gid, QByteArray picture)
{
    Json body = gidBody(gid);
    // JSON text cannot carry raw bytes, hence Base64, which makes four characters of every three
    // bytes: a picture of 300 bytes goes out as 400 characters.
    body["pic"] = picture.toBase64().toStdString();
    co_return co_await postForFlag("/avatar/upload_group_avatar", std::move(body), uid, password);
}

// None stands for a refusal as well as for no reply, so a caller that gets it cannot say which of
// the two happened.
QCoro::Task<std::optional<Json>> joinGroup(qint64 uid, QString password, qint64 gid, std::optional<QString> message)
{
    Json body = gidBody(gid);
    if (const QString note = trimmedMessage(message); !note.isEmpty())
        body["message"] = json::toStd(note);
    const std::optional<QString> reply = co_await postSecret("/group/join", std::move(body), uid, password);
    co_return readGroupReplyMap(reply);
}

// The only call here that takes a base URL and no credentials. Percent-encoding leaves plain
// ASCII, so the Latin-1 conversion loses nothing: "a/b" is sent as "a%2Fb".
QCoro::Task<QList<Json>> searchGroupsByName(QString baseUrl, QString name)
{
    // One path segment: a slash in the name must not open another one.
    const QString url = baseUrl + QStringLiteral("/group/groupname_search/")
        + QString::fromLatin1(QUrl::toPercentEncoding(name));
    const HttpResponse response = co_await PmApiClient::instance().get(url);
    // The status is tested before the body is read, so an error page is not taken for search
    // results.
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error("Group search failed");
    // The content type goes along because the reader needs its character set to decode the body.
    co_return readGroupSearch(response.body, response.header("Content-Type"));
}

} // namespace pm::api
