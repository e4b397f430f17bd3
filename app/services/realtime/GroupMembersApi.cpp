// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupMembersApi.h"

#include "ChatListApi.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <cmath>

namespace pm::api {

namespace {

/// A uid sent as an integer, a whole float or a decimal text; only positive ones name a user.
std::optional<qint64> memberUid(const Json &entry)
{
    // Each branch below only fills uid when its form reads; a missing member, or a value that is
    // neither number nor text, ends as none.
    const Json *value = json::member(entry, "uid");
    if (!value)
        return std::nullopt;
    std::optional<qint64> uid;
    if (value->is_number_integer()) {
        uid = json::exactInteger(*value);
    } else if (value->is_number_float()) {
        const double d = value->get<double>();
        // The bounds come before the cast because converting a double outside the qint64 range is
        // undefined behaviour. The upper one sits just under 2^63 (about 9.223e18), and NaN fails
        // both comparisons.
        if (d >= 1 && d < 9.2e18)
            uid = qint64(d);
    } else if (value->is_string()) {
        bool ok = false;
        // Surrounding blanks are tolerated, so " 42 " reads as 42, but "42a" leaves ok false and
        // the uid unset.
        const qint64 parsed = json::toQt(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            uid = parsed;
    }
    if (!uid || *uid <= 0)
        return std::nullopt;
    return uid;
}

} // namespace

// The first row with this uid decides. None means either that the uid is not in the list or that
// its row has no role; the lower-casing lets callers compare "Admin" and "admin" alike.
std::optional<QString> GroupMembersReading::roleOf(qint64 uid) const
{
    for (const GroupMemberRow &m : members) {
        if (m.uid == uid)
            return m.role ? std::optional(m.role->toLower()) : std::nullopt;
    }
    return std::nullopt;
}

// The throw below lands in this function's own catch, so a reply of the wrong shape and an
// exception from decoding end in the same log line and the same none.
std::optional<Json> readGroupMembersReply(const QString &text)
{
    try {
        std::optional<Json> reply = PmApiClient::decodeJsonMap(text);
        if (!reply)
            throw std::runtime_error("the reply is not a JSON object");
        if (const Json *error = json::member(*reply, "error")) {
            appLogger().warning(QStringLiteral("getGroupMembers server error: ") + replyErrorText(*error));
            return std::nullopt;
        }
        return reply;
    } catch (...) {
        appLogger().error(QStringLiteral("getGroupMembers parse failed"), currentFailureText());
        return std::nullopt;
    }
}

// None means there was no "members" array at all; an empty array still gives a reading, with no
// members in it.
std::optional<GroupMembersReading> readGroupMembers(const Json &reply)
{
    const Json *members = reply.is_object() ? json::member(reply, "members") : nullptr;
    if (!members || !members->is_array())
        return std::nullopt;
    GroupMembersReading out;
    for (const Json &entry : *members) {
        if (!entry.is_object())
            continue;
        // An entry without a usable uid is dropped alone, and the rest of the list is kept.
        const std::optional<qint64> uid = memberUid(entry);
        if (!uid)
            continue;
        const std::optional<QString> username = json::string(entry, "username");
        // Trimming only decides whether the name is blank: "  " for uid 7 becomes "User 7", while
        // a real name is kept with its blanks as sent.
        const bool named = username && !username->trimmed().isEmpty();
        out.members.append(GroupMemberRow{*uid, named ? *username : QStringLiteral("User ") + QString::number(*uid),
                                          json::string(entry, "role")});
    }
    if (const Json *settings = json::member(reply, "settings"); settings && settings->is_object())
        out.enterHint = json::string(*settings, "enter_hint").value_or(QString()).trimmed();
    return out;
}

QCoro::Task<std::optional<Json>> getGroupMembers(qint64 uid, std::optional<QString> password, qint64 gid)
{
    Json body = Json::object();
    body["gid"] = gid;
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/group/members"), std::move(body), uid, std::move(password));
    // Uid, password and gid are taken by value, so the coroutine frame holds its own copies while
    // it waits here.
    const std::optional<QString> text = co_await posting;
    if (!text)
        co_return std::nullopt;
    co_return readGroupMembersReply(*text);
}

} // namespace pm::api
