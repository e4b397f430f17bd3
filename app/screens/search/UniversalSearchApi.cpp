// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniversalSearchApi.h"

#include "core/Json.h"
#include "models/RecordReaders.h"
#include "services/api/ApiError.h"
#include "services/api/SecretCall.h"

#include <stdexcept>

namespace pm {

namespace {

// Sends the user and group searches and turns their replies into typed hits, which can also be
// written back to JSON. A search builds its body, awaits postSecret and hands the reply text to a
// reader, which parses it, throws for a refusal and otherwise builds the hits through the fromJson
// functions. Text fields are read leniently, while a group without both of its numbers makes the
// whole page unreadable. The readers do no network work, so they can run on text alone.
QString textOr(const Json &object, std::string_view key)
{
    const Json *value = rec::get(object, key);
    return value && value->is_string() ? json::toQt(value->get<std::string>()) : QString();
}

// A JSON number truncated to an integer; none for anything else or a number out of range.
std::optional<qint64> truncated(const Json &object, std::string_view key)
{
    const Json *value = rec::get(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // rec::truncate reports failure by throwing; catching ReadError here leaves callers one empty
    // case to handle, and other exceptions still pass through.
    try {
        return rec::truncate(*value, key);
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

Json parsedReply(const QString &text)
{
    // An unparsable reply becomes an exception, so it cannot be mistaken for a search without
    // matches.
    std::optional<Json> value = json::parse(text.trimmed());
    if (!value)
        throw std::runtime_error("the search reply is not JSON");
    return std::move(*value);
}

} // namespace

UserSearchHit UserSearchHit::fromJson(const Json &json)
{
    UserSearchHit hit;
    if (!json.is_object())
        return hit;
    // A user without a readable uid is still a hit, with uid 0; groups are stricter and give none.
    hit.uid = truncated(json, "uid").value_or(0);
    hit.username = textOr(json, "username");
    hit.sign = textOr(json, "sign");
    return hit;
}

Json UserSearchHit::toJson() const
{
    return Json{{"uid", uid}, {"username", json::toStd(username)}, {"sign", json::toStd(sign)}};
}

std::optional<GroupSearchHit> GroupSearchHit::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const std::optional<qint64> gid = truncated(json, "gid");
    // Both numbers are checked before anything is filled in: {"gid": 7} alone gives none, while a
    // missing groupname merely leaves an empty string.
    const std::optional<qint64> members = truncated(json, "member_count");
    if (!gid || !members)
        return std::nullopt;
    GroupSearchHit hit;
    hit.gid = *gid;
    hit.memberCount = *members;
    hit.groupname = textOr(json, "groupname");
    hit.introduction = textOr(json, "introduction");
    hit.allowDirectJoin = rec::isTrue(json, "allow_direct_join");
    hit.requireReview = rec::isTrue(json, "require_review");
    return hit;
}

Json GroupSearchHit::toJson() const
{
    return Json{{"gid", gid},
                {"groupname", json::toStd(groupname)},
                {"introduction", json::toStd(introduction)},
                {"member_count", memberCount},
                {"allow_direct_join", allowDirectJoin},
                {"require_review", requireReview}};
}

std::optional<GroupSearchPage> GroupSearchPage::fromJson(const Json &json)
{
    GroupSearchPage page;
    if (!json.is_object())
        return page;
    if (const Json *groups = rec::get(json, "groups"); groups && groups->is_array()) {
        for (const Json &entry : *groups) {
            std::optional<GroupSearchHit> hit = GroupSearchHit::fromJson(entry);
            // Groups already collected are given up too: a good first entry and a bad second one
            // yield none, not a page of one.
            if (!hit)
                return std::nullopt;
            page.groups.append(std::move(*hit));
        }
    }
    page.hasMore = rec::isTrue(json, "has_more");
    return page;
}

Json GroupSearchPage::toJson() const
{
    Json list = Json::array();
    for (const GroupSearchHit &g : groups)
        list.push_back(g.toJson());
    return Json{{"groups", std::move(list)}, {"has_more", hasMore}};
}

namespace api {

QList<UserSearchHit> readUserSearchReply(const QString &text)
{
    const Json value = parsedReply(text);
    if (value.is_object())
        throw ApiErrorException(ApiError::fromJson(value));
    QList<UserSearchHit> hits;
    if (!value.is_array())
        return hits;
    for (const Json &entry : value) {
        if (entry.is_object())
            hits.append(UserSearchHit::fromJson(entry));
    }
    return hits;
}

GroupSearchPage readGroupSearchReply(const QString &text)
{
    const Json value = parsedReply(text);
    if (!value.is_object())
        return {};
    const Json *success = rec::get(value, "success");
    // A missing or non-boolean "success" is no refusal by itself. This test comes before the
    // groups are read, because a refusal without a "groups" list would otherwise pass as an empty
    // page.
    const bool refused = (success && success->is_boolean() && !success->get<bool>()) || rec::isPresent(value, "error");
    if (refused)
        throw ApiErrorException(ApiError::fromJson(value));
    std::optional<GroupSearchPage> page = GroupSearchPage::fromJson(value);
    if (!page)
        throw std::runtime_error("a group of the search reply does not read");
    return std::move(*page);
}

QCoro::Task<QList<UserSearchHit>> searchUsers(qint64 uid, QString password, QString keyword)
{
    Json body{{"keyword", json::toStd(keyword.trimmed())}, {"limit", kSearchPageSize}};
    const std::optional<QString> reply = co_await postSecret("/user/search", std::move(body), uid, std::move(password));
    // No reply is an error rather than an empty list, so the caller can tell a failed request from
    // no matches.
    if (!reply)
        throw std::runtime_error("searchUsers request failed");
    co_return readUserSearchReply(*reply);
}

QCoro::Task<GroupSearchPage> searchGroups(qint64 uid, QString password, QString keyword, int offset)
{
    // The offset counts groups, not pages: with 20 groups already held, the state asks for the
    // next ones with offset 20.
    Json body{{"keyword", json::toStd(keyword.trimmed())}, {"limit", kSearchPageSize}, {"offset", offset}};
    const std::optional<QString> reply = co_await postSecret("/group/search", std::move(body), uid,
                                                             std::move(password));
    if (!reply)
        throw std::runtime_error("searchGroups request failed");
    co_return readGroupSearchReply(*reply);
}

} // namespace api
} // namespace pm
