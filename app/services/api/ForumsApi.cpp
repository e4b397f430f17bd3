// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumsApi.h"

#include "PmApiClient.h"
#include "SecretCall.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/UrlQuery.h"
#include "models/RecordReaders.h"

#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace pm::api {

namespace {

// Calls the forum server and turns its replies into model objects. Public reads are GETs through
// PmApiClient whose raw bodies go to a reader; calls made for a user go through postSecret with
// uid and password, and their optional text goes either to a reader or to trueReply, which reduces
// it to a bool. The readers do no network work and hold no state, so they can be run on stored
// replies. Failure handling differs by call: some throw, others log and return an empty list or
// nullopt, so check which one applies before changing a caller.
std::runtime_error failure(const QString &text) { return std::runtime_error(text.toStdString()); }

/// "True" and "False" replies carry no list; they answer a call that had nothing to list.
bool isBareVerdict(const QString &text)
{
    // Only the end is compared, so text in front of the verdict does not matter. A JSON list ends
    // in a bracket and cannot match.
    return text.endsWith(QLatin1String("True")) || text.endsWith(QLatin1String("False"));
}

// Shared by the list replies: Read turns one row into an optional T. A missing reply or a bare
// verdict is an empty list without a log entry.
template <typename T, typename Read>
QList<T> readRows(const std::optional<QString> &text, const char *operation, Read read)
{
    QList<T> out;
    if (!text || isBareVerdict(*text))
        return out;
    try {
        const Json value = decodeReply(*text);
        if (!value.is_array())
            throw std::runtime_error("the reply is not a list");
        for (const Json &row : value) {
            std::optional<T> item = read(row);
            // Thrown to reach the catch below, not the caller. One unreadable row discards the
            // whole list, because the catch returns a new empty list and not the rows gathered so
            // far.
            if (!item)
                throw std::runtime_error("a row does not read");
            out.append(std::move(*item));
        }
        return out;
    } catch (...) {
        appLogger().error(QString::fromLatin1(operation) + QStringLiteral(" parse failed"), currentFailureText());
        return {};
    }
}

// Only the verdict survives; the reply's text is dropped, and an exception from postSecret passes
// to whoever awaits. Body and password are taken by value so that they live in the coroutine
// across the wait, but path is kept as a bare pointer and should be a string literal.
QCoro::Task<bool> trueReply(const char *path, Json body, qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret(path, std::move(body), uid, std::move(password));
    co_return PmApiClient::isTrueResponse(reply);
}

} // namespace

// --- Readers -----------------------------------------------------------------------------------

QList<Forum> readForumList(const QByteArray &body, const QString &baseUrl)
{
    // All or nothing: one bad row fails the whole list. The exception is meant for getForumList,
    // which decides whether its caller sees it.
    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value || !value->is_array())
        throw failure(QStringLiteral("get_forum_list unexpected payload"));
    QList<Forum> forums;
    forums.reserve(qsizetype(value->size()));
    for (const Json &row : *value) {
        std::optional<Forum> forum = Forum::fromRow(row, baseUrl);
        if (!forum)
            throw failure(QStringLiteral("get_forum_list: a forum row does not read"));
        forums.append(std::move(*forum));
    }
    return forums;
}

// Accepts two shapes: a bare array of rows, or an object that holds the rows together with paging
// and pin data. A bare array leaves the paging fields at their defaults.
ForumPostPage readPostPage(const QByteArray &body, qint64 fid)
{
    const QString fidText = QString::number(fid);
    // Builds the exception without throwing it, so each use still reads as a throw.
    const auto unexpected = [&] {
        return failure(QStringLiteral("getPostList %1: unexpected response body").arg(fid));
    };
    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value || !(value->is_array() || value->is_object()))
        throw unexpected();

    ForumPostPage page;
    const Json *rows = nullptr;
    if (value->is_array()) {
        rows = &*value;
    } else {
        rows = rec::first(*value, {"post_rows", "posts"});
        // Only a number counts. With a null or a text here, pinnedPid stays unset and no post is
        // marked as pinned.
        if (const Json *pinned = rec::get(*value, "pinned_pid"); pinned && pinned->is_number())
            page.pinnedPid = parseLooseInt(*pinned);
        page.hasMore = rec::isTrue(*value, "has_more");
        if (const Json *next = rec::get(*value, "next_before_pid"); next && next->is_number())
            page.nextBeforePid = parseLooseInt(*next);
    }
    // An object with neither rows key leaves rows null, which is accepted as a page without posts;
    // a key that holds something other than an array is an error.
    if (rows && !rows->is_array())
        throw unexpected();
    // Post ids are text, so the pinned number is converted once here and compared as text in the
    // loop.
    const QString pinnedText = page.pinnedPid ? QString::number(*page.pinnedPid) : QString();
    // The conditional yields a Json value of its own, an empty array when there are no rows, and
    // it lives until the loop ends.
    for (const Json &element : rows ? *rows : Json::array()) {
        std::optional<ForumPost> post;
        if (element.is_object()) {
            // The parsed reply is const, so the forum id is written into a copy. The row's own
            // forum_id wins, normalised to text; a row without one, fetched for fid 12, gets "12".
            Json copy = element;
            const Json *own = rec::get(element, "forum_id");
            copy["forum_id"] = json::toStd(own ? forumIdText(*own) : fidText);
            post = ForumPost::fromJson(copy);
        } else {
            post = ForumPost::fromRow(element, fidText);
        }
        if (!post)
            throw unexpected();
        // The pin is named beside the rows, not inside them: with pinned_pid 42, the post whose id
        // is "42" is replaced by its pinned copy. If that post is not on this page, only
        // page.pinnedPid tells of it.
        if (value->is_object() && page.pinnedPid && post->id == pinnedText)
            post = post->copyAsPinned();
        page.posts.append(std::move(*post));
    }
    return page;
}

// An empty object counts as no post, just like a body that does not parse; neither throws.
std::optional<ForumPost> readPost(const QByteArray &body)
{
    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value || !value->is_object() || value->empty())
        return std::nullopt;
    return ForumPost::fromJson(*value);
}

// The reply is a map, and each key is handed to fromEntry along with its value. An empty map is a
// valid answer with no comments, while anything unreadable throws.
QList<ForumComment> readComments(const QByteArray &body, qint64 pid)
{
    const std::optional<Json> value = json::parse(QByteArrayView(body));
    if (!value || !value->is_object())
        throw std::runtime_error("the comments are not a map");
    const QString pidText = QString::number(pid);
    QList<ForumComment> comments;
    comments.reserve(qsizetype(value->size()));
    for (auto it = value->begin(); it != value->end(); ++it) {
        std::optional<ForumComment> comment = ForumComment::fromEntry(json::toQt(it.key()), it.value(), pidText);
        if (!comment)
            throw std::runtime_error("a comment does not read");
        comments.append(std::move(*comment));
    }
    // A map gives no order by time, so the comments are sorted oldest first; equal times keep the
    // order of the map.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const ForumComment &a, const ForumComment &b) { return a.createdAt < b.createdAt; });
    return comments;
}

QList<ForumMembership> readMemberships(const std::optional<QString> &text)
{
    return readRows<ForumMembership>(text, "getMyMemberships", &ForumMembership::fromRow);
}

QList<ForumMember> readMembers(const std::optional<QString> &text)
{
    return readRows<ForumMember>(text, "getMembers", &ForumMember::fromRow);
}

// The candidates stay raw JSON objects, and the only check is that each one is an object. One that
// is not empties the whole result, as in readRows.
QList<Json> readMentionCandidates(const std::optional<QString> &text)
{
    QList<Json> out;
    if (!text)
        return out;
    try {
        const Json value = decodeReply(*text);
        if (!value.is_array())
            throw std::runtime_error("the reply is not a list");
        for (const Json &entry : value) {
            if (!entry.is_object())
                throw std::runtime_error("a candidate is not a map");
            out.append(entry);
        }
        return out;
    } catch (...) {
        appLogger().error(QStringLiteral("getMentionCandidates parse failed"), currentFailureText());
        return {};
    }
}

// Stricter at the start than the other text readers: a missing reply or a "True" throws, so the
// caller can tell a failed request from an empty queue. Single entries are treated more leniently
// and are skipped when they do not fit.
QList<ForumReviewRequest> readApprovingForumList(const std::optional<QString> &text)
{
    if (!text)
        throw failure(QStringLiteral("Failed to fetch pending forums."));
    if (text->endsWith(QLatin1String("True")))
        throw failure(QStringLiteral("Pending forums request was rejected."));
    QList<ForumReviewRequest> requests;
    try {
        const Json value = decodeReply(*text);
        // A reply that decodes to something other than an object means an empty queue, not an
        // error.
        if (!value.is_object())
            return requests;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // queue_num sits among the requests in the same map but is not one of them.
            if (it.key() == "queue_num" || !it.value().is_object())
                continue;
            // The key is the queue number a decision names; one that is none would act on qid 0.
            bool numbered = false;
            // "17" gives 17 with numbered true; "abc" gives 0 with numbered false. The test for
            // qid <= 0 also drops "0" and negative keys, which do parse.
            const qint64 qid = json::toQt(it.key()).toLongLong(&numbered);
            if (!numbered || qid <= 0)
                continue;
            if (std::optional<ForumReviewRequest> r = ForumReviewRequest::fromJson(json::toQt(it.key()), it.value()))
                requests.append(std::move(*r));
        }
    } catch (...) {
        // The detail goes to the log, and the caller gets a fixed message in its place.
        appLogger().error(QStringLiteral("getApprovingForumList failed"), currentFailureText());
        throw failure(QStringLiteral("Failed to parse pending forums."));
    }
    // Sorted by number because the keys are text, and as text "10" would come before "9".
    std::stable_sort(requests.begin(), requests.end(), [](const ForumReviewRequest &a, const ForumReviewRequest &b) {
        return a.queueNumber < b.queueNumber;
    });
    return requests;
}

// --- GET -----------------------------------------------------------------------------------------

QCoro::Task<QList<Forum>> getForumList(QString baseUrl, bool throwOnError)
{
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(baseUrl
                                                                           + QStringLiteral("/forum/get_forum_list"));
        if (response.status != 200)
            throw failure(QStringLiteral("get_forum_list HTTP %1").arg(response.status));
        co_return readForumList(response.body, baseUrl);
    } catch (...) {
        appLogger().error(QStringLiteral("getForumList failed"), currentFailureText());
        // A bare throw passes on the original exception. Without throwOnError, a failed call and a
        // server without forums both give an empty list.
        if (throwOnError)
            throw;
    }
    co_return QList<Forum>{};
}

// nullopt covers a status other than 200, an unreadable post and a failed call alike; only
// exceptions are logged.
QCoro::Task<std::optional<ForumPost>> getPost(QString baseUrl, qint64 fid, qint64 pid)
{
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(
            baseUrl + QStringLiteral("/forum/get_post/%1/%2").arg(fid).arg(pid));
        if (response.status != 200)
            co_return std::nullopt;
        co_return readPost(response.body);
    } catch (...) {
        appLogger().error(QStringLiteral("getPost %1/%2 failed").arg(fid).arg(pid), currentFailureText());
    }
    co_return std::nullopt;
}

QCoro::Task<ForumPostPage> getPostList(QString baseUrl, qint64 fid, qint64 limit, std::optional<qint64> beforePid)
{
    try {
        QueryItems items;
        // Without beforePid the item is left out of the query altogether; no placeholder value is
        // sent.
        if (beforePid)
            setQueryItem(items, QStringLiteral("before_pid"), QString::number(*beforePid));
        setQueryItem(items, QStringLiteral("limit"), QString::number(limit));
        const QUrl url = withQueryItems(QUrl(baseUrl + QStringLiteral("/forum/get_post_list/%1").arg(fid)), items);
        const HttpResponse response = co_await PmApiClient::instance().get(url.toString(QUrl::FullyEncoded));
        if (response.status != 200)
            throw failure(QStringLiteral("getPostList %1: HTTP %2").arg(fid).arg(response.status));
        co_return readPostPage(response.body, fid);
    } catch (...) {
        appLogger().error(QStringLiteral("getPostList %1 failed").arg(fid), currentFailureText());
        // Logged here and still passed on, so a caller has to handle the exception; an empty page
        // always means the reply had no posts.
        throw;
    }
}

// nullopt means the comments could not be fetched or read; an empty list means the post has none.
QCoro::Task<std::optional<QList<ForumComment>>> getAllComments(QString baseUrl, qint64 fid, qint64 pid)
{
    try {
        const HttpResponse response = co_await PmApiClient::instance().get(
            baseUrl + QStringLiteral("/forum/get_all_comments/%1/%2").arg(fid).arg(pid));
        if (response.status != 200)
            throw failure(QStringLiteral("HTTP %1").arg(response.status));
        co_return readComments(response.body, pid);
    } catch (...) {
        appLogger().error(QStringLiteral("getAllComments %1/%2 failed").arg(fid).arg(pid), currentFailureText());
    }
    co_return std::nullopt;
}

// Nothing is caught here, so network, status and format failures all reach the caller. The result
// is the reply's object as it came, for one fixed window: offset 0 and at most 60 requested.
QCoro::Task<Json> searchForums(QString baseUrl, QString query)
{
    QueryItems items;
    setQueryItem(items, QStringLiteral("query"), query);
    setQueryItem(items, QStringLiteral("offset"), QStringLiteral("0"));
    setQueryItem(items, QStringLiteral("limit"), QStringLiteral("60"));
    const QUrl url = withQueryItems(QUrl(baseUrl + QStringLiteral("/forum/search")), items);
    // FullyEncoded sends the typed query percent-encoded, so spaces and non-ASCII letters do not
    // end up raw in the URL.
    const HttpResponse response = co_await PmApiClient::instance().get(url.toString(QUrl::FullyEncoded));
    if (response.status < 200 || response.status > 299)
        throw failure(QStringLiteral("Forum search failed"));
    std::optional<Json> value = json::parse(QByteArrayView(response.body));
    if (!value || !value->is_object())
        throw failure(QStringLiteral("Forum search failed: the reply is not a map"));
    co_return std::move(*value);
}

// --- POST ----------------------------------------------------------------------------------------

QCoro::Task<QList<ForumMembership>> getMyMemberships(qint64 uid, QString password)
{
    // A failure inside postSecret is thrown to the caller, while a reply that does not parse is
    // logged by the reader and gives an empty list.
    const std::optional<QString> reply = co_await postSecret("/forum/my_memberships", Json::object(), uid, password);
    co_return readMemberships(reply);
}

QCoro::Task<QList<ForumMember>> getMembers(qint64 uid, QString password, qint64 fid)
{
    Json body = Json::object();
    body["fid"] = fid;
    const std::optional<QString> reply = co_await postSecret("/forum/members", std::move(body), uid, password);
    co_return readMembers(reply);
}

// For callers that can do without the list: what getMembers lets through is logged as a warning
// and becomes an empty list.
QCoro::Task<QList<ForumMember>> getMembersOrEmpty(qint64 uid, QString password, qint64 fid)
{
    try {
        QList<ForumMember> members = co_await getMembers(uid, std::move(password), fid);
        co_return members;
    } catch (...) {
        appLogger().warning(QStringLiteral("getMembers failed"), currentFailureText());
    }
    co_return QList<ForumMember>{};
}

// Like the other verdict calls below, this is a plain function that hands back trueReply's task;
// it has no coroutine of its own, so its arguments must be moved or copied into that call.
QCoro::Task<bool> joinForum(qint64 uid, QString password, qint64 fid)
{
    return trueReply("/forum/join", Json{{"fid", fid}}, uid, std::move(password));
}

QCoro::Task<bool> leaveForum(qint64 uid, QString password, qint64 fid)
{
    return trueReply("/forum/leave", Json{{"fid", fid}}, uid, std::move(password));
}

QCoro::Task<bool> removeForum(qint64 uid, QString password, qint64 fid)
{
    return trueReply("/forum/remove_forum", Json{{"fid", fid}}, uid, std::move(password));
}

// Name and introduction travel together in every call, so a caller changing one must supply the
// other too.
QCoro::Task<bool> editForum(qint64 uid, QString password, qint64 fid, QString name, QString introduction)
{
    Json body{{"fid", fid}, {"forum_name", json::toStd(name)}, {"introduction", json::toStd(introduction)}};
    return trueReply("/forum/edit_forum", std::move(body), uid, std::move(password));
}

// The request id comes from the caller and is passed on unchanged, so it is the caller who decides
// whether a repeated attempt carries the same id.
QCoro::Task<bool> createForum(qint64 uid, QString password, QString name, QString introduction, QString requestId)
{
    Json body{{"forum_name", json::toStd(name)},
              {"introduction", json::toStd(introduction)},
              {"request_id", json::toStd(requestId)}};
    return trueReply("/forum/create_forum", std::move(body), uid, std::move(password));
}

// New members are sent with role 0; another role takes a further call to changeForumMemberRole.
QCoro::Task<bool> addForumMember(qint64 uid, QString password, qint64 fid, qint64 target)
{
    Json body{{"fid", fid}, {"target_uid", target}, {"role", 0}};
    return trueReply("/forum/add_member", std::move(body), uid, std::move(password));
}

QCoro::Task<bool> removeForumMember(qint64 uid, QString password, qint64 fid, qint64 target)
{
    return trueReply("/forum/remove_member", Json{{"fid", fid}, {"target_uid", target}}, uid, std::move(password));
}

QCoro::Task<bool> changeForumMemberRole(qint64 uid, QString password, qint64 fid, qint64 target, qint64 newRole)
{
    Json body{{"fid", fid}, {"target_uid", target}, {"new_role", newRole}};
    return trueReply("/forum/change_member_role", std::move(body), uid, std::move(password));
}

QCoro::Task<bool> sendPost(qint64 uid, QString password, qint64 fid, QString title, QString content,
                           QList<QString> attachmentHashes)
{
    // Starting from an explicit array makes a post without attachments send [] and not null. Only
    // the hashes are sent; this call carries no file data.
    Json hashes = Json::array();
    for (const QString &hash : attachmentHashes)
        hashes.push_back(json::toStd(hash));
    Json body{{"fid", fid},
              {"title", json::toStd(title)},
              {"content", json::toStd(content)},
              {"attachments", std::move(hashes)}};
    return trueReply("/forum/send_post", std::move(body), uid, std::move(password));
}

QCoro::Task<bool> sendComment(qint64 uid, QString password, qint64 fid, qint64 pid, QString comment)
{
    Json body{{"fid", fid}, {"pid", pid}, {"comment", json::toStd(comment)}};
    return trueReply("/forum/comment", std::move(body), uid, std::move(password));
}

// The comment's id is sent in the send_time field, as a JSON string and not a number.
QCoro::Task<bool> removeComment(qint64 uid, QString password, qint64 fid, qint64 pid, QString commentId)
{
    Json body{{"fid", fid}, {"pid", pid}, {"send_time", json::toStd(commentId)}};
    return trueReply("/forum/remove_comment", std::move(body), uid, std::move(password));
}

QCoro::Task<bool> pinPost(qint64 uid, QString password, qint64 fid, qint64 pid)
{
    return trueReply("/forum/pin_post", Json{{"fid", fid}, {"pid", pid}}, uid, std::move(password));
}

QCoro::Task<bool> removePost(qint64 uid, QString password, qint64 fid, qint64 pid)
{
    return trueReply("/forum/remove_post", Json{{"fid", fid}, {"pid", pid}}, uid, std::move(password));
}

QCoro::Task<QList<Json>> getMentionCandidates(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/auth/mention_candidates", Json::object(), uid, password);
    co_return readMentionCandidates(reply);
}

// Unlike the membership and member lists, this one throws when there is no reply or it does not
// parse, so an empty list here is not a hidden failure of either kind.
QCoro::Task<QList<ForumReviewRequest>> getApprovingForumList(qint64 uid, QString password)
{
    const std::optional<QString> reply = co_await postSecret("/forum/get_approving_forum_list", Json::object(), uid,
                                                             password);
    co_return readApprovingForumList(reply);
}

} // namespace pm::api
