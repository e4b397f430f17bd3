// SPDX-License-Identifier: GPL-3.0-or-later
// The forum replies through their readers; the first byte picks the reader, the rest is the
// reply. Each gives its records or its own failure, never a crash; a post reads its own
// written form back.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/ForumsApi.h"

#include <stdexcept>

using namespace pm;

namespace {

// ISO text holds years 1 to 9999 only; other times are not written to be read back.
bool writable(qint64 ms) { return ms >= -62'135'596'800'000LL && ms <= 253'402'300'799'999LL; }

void checkPost(const ForumPost &post, const QByteArray &input)
{
    const std::optional<ForumPost> back = ForumPost::fromJson(post.toJson());
    if (!back)
        fuzz::fail("a post does not read its own form", input);
    if (back->id != post.id || back->forumId != post.forumId || back->authorUid != post.authorUid
        || back->title != post.title || back->content != post.content || back->isPinned != post.isPinned
        || back->commentCount != post.commentCount || back->lastCommentContent != post.lastCommentContent
        || back->attachments.size() != post.attachments.size())
        fuzz::fail("a post reads its own form back as another post", input);
    if (writable(post.createdAt) && writable(post.updatedAt)
        && (back->createdAt != post.createdAt || back->updatedAt != post.updatedAt))
        fuzz::fail("a post's times do not read back", input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    const QString text = QString::fromUtf8(body);
    try {
        switch (data[0] % 8) {
        case 0: (void)api::readForumList(body, QStringLiteral("https://s")); break;
        case 1:
            for (const ForumPost &post : api::readPostPage(body, data[0]).posts)
                checkPost(post, body);
            break;
        case 2:
            if (const std::optional<ForumPost> post = api::readPost(body))
                checkPost(*post, body);
            break;
        case 3: {
            const QList<ForumComment> comments = api::readComments(body, 7);
            for (qsizetype i = 1; i < comments.size(); ++i) {
                if (comments[i - 1].createdAt > comments[i].createdAt)
                    fuzz::fail("comments are not oldest first", body);
            }
            break;
        }
        case 4: (void)api::readMemberships(text); break;
        case 5: (void)api::readMembers(text); break;
        case 6:
            for (const Json &candidate : api::readMentionCandidates(text))
                (void)ForumMentionCandidate::fromJson(candidate, QStringLiteral("https://s"));
            break;
        default: {
            const QList<ForumReviewRequest> queue = api::readApprovingForumList(text);
            for (qsizetype i = 1; i < queue.size(); ++i) {
                if (queue[i - 1].queueNumber > queue[i].queueNumber)
                    fuzz::fail("the review queue is out of order", body);
            }
            break;
        }
        }
    } catch (const std::runtime_error &) {
        // the readers' own failures, for the caller to show
    }
    return 0;
}
