// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostDetailState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/UrlQuery.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "services/api/ForumsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumPublisher.h"
#include "services/forums/ForumSigner.h"
#include "services/l10n/L10n.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/router/AppRouter.h"
#include "views/common/SmallViewSupport.h"
#include "views/file/FileCardRules.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <stdexcept>

namespace pm {

namespace {

// Drives one forum post's page: loads the post, its forum, the user's role, the comments and the
// authors' profiles, works out from them who may delete what, and sends or deletes over the API.
// loadData gathers everything in locals and assigns it in one go, while sends and deletes report
// back through snackbars and the change notifier. The comment box is shared by typing, a delayed
// draft save and the full-screen editor, which the publisher's signals tie together. Work is done
// in detached coroutines, which check a QPointer after an await before they touch the object
// again.
const LocalizedText kTexts[] = {
    {"postDetail", "Post Detail", "帖子详情", "帖子之詳"},
    {"postNotFound", "Post not found", "帖子未找到", "帖子未得"},
    {"report", "Report", "举报", "糾舉"},
    {"deletePost", "Delete Post", "删除帖子", "刪帖子"},
    {"pinned", "Pinned Posts", "置顶帖子", "置頂帖子"},
    {"comments", "%1 comments", "%1 条评论", "%1 條評論"},
    {"copyPost", "Copy Post", "复制帖子", "複帖"},
    {"share", "Share", "分享", "享"},
    {"email", "E-mail", "电子邮件", "電郵"},
    {"noComments", "No comments yet", "暂无评论", "暫無評論"},
    {"backToBottom", "Back to bottom", "回到底部", "返至底部"},
    {"restoreSplit", "Restore split view", "恢复分栏", "復分欄"},
    {"fullScreen", "View full screen", "整屏查看", "全屏覽之"},
    {"writeComment", "Write a comment...", "写下你的评论…", "書君之評論…"},
    {"expandEditor", "Expand editor", "展开编辑器", "展纂器"},
    {"send", "Send", "发送", "發"},
    {"deleteComment", "Delete Comment", "删除评论", "刪評論"},
    {"deleteCommentQuestion", "Delete this comment?", "确定要删除此评论吗？", "確欲刪此評論乎？"},
    {"deletePostQuestion", "Delete this post? Its comments will also be deleted.",
     "确定要删除此帖子吗？相关评论也会被删除。", "確欲刪此帖子乎？其評論亦將並刪。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"fromForum", "From Pellmar Forum", "来自 Pellmar 论坛", "來自 Pellmar 論壇"},
    {"justNow", "Just now", "刚刚", "啱先"},
    {"minAgo", "%1 min ago", "%1 分钟前", "%1 分鐘前"},
    {"hrAgo", "%1 hr ago", "%1 小时前", "%1 個鐘前"},
    {"dAgo", "%1 d ago", "%1 天前", "%1 日前"},
    {"commentPosted", "Comment posted successfully", "评论发布成功", "評論已發"},
    {"commentDeleted", "Comment deleted", "评论已删除", "評論已刪"},
    {"postDeleted", "Post deleted", "帖子已删除", "帖子已刪"},
    {"postCopied", "Post content copied", "帖子内容已复制", "帖文已複"},
    {"commentFailed", "Failed to post comment", "评论发送失败", "評論發送未成"},
    {"deleteCommentFailed", "Failed to delete comment", "删除评论失败", "刪評論未成"},
    {"deletePostFailed", "Failed to delete post", "删除帖子失败", "刪帖子未成"},
    {"copyFailed", "Copy failed. Clipboard needs HTTPS or localhost.", "复制失败，剪贴板需要 HTTPS 或 localhost。",
     "複製未成，剪貼板需 HTTPS 或本地也。"},
    {"shareFailed", "Failed to share", "分享失败", "分享失敗"},
};

// The key is the first string of a kTexts entry. Entries with "%1" come back unfilled, so the
// caller adds the number with arg().
QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

void snack(const char *key, SnackbarService::Type type = SnackbarService::Info)
{
    SnackbarService::instance().show(text(key), type);
}

// A profile that was found but has an empty username counts as no name: uid 42 then shows as
// "UID:42".
QString nameOf(const std::optional<UserProfile> &profile, const QString &uid)
{
    if (profile && !profile->username.isEmpty())
        return profile->username;
    return QStringLiteral("UID:") + uid;
}

std::optional<QString> myUidText()
{
    // Author uids are kept as text, so the signed-in uid is turned into text for comparing. Signed
    // out stays nullopt and not an empty string, which would equal the empty author uid loadData
    // passes when the post was not found.
    const std::optional<qint64> uid = AuthState::instance().uid();
    return uid ? std::optional<QString>(QString::number(*uid)) : std::nullopt;
}

bool siteAdmin()
{
    const std::optional<UserProfile> &me = AuthState::instance().profile();
    return me && me->isAdminRole();
}

} // namespace

namespace forum {

PostRights postRights(const std::optional<QString> &myUid, const QString &postAuthorUid, const QString &forumCreatorUid,
                      qint64 myForumRole, bool siteAdmin)
{
    // Signed out means default rights, whatever the other arguments say.
    if (!myUid)
        return {};
    PostRights rights;
    // Two levels: hasManageRole comes from the forum role or site admin alone, while canManage
    // also admits the post's author and the forum's creator. A plain member who wrote the post
    // thus gets canManage without hasManageRole.
    rights.hasManageRole = myForumRole >= kForumAdminRole || siteAdmin;
    // The creator uid is empty when the forum was not in the loaded list, and an empty one must
    // never match.
    rights.canManage = *myUid == postAuthorUid || (!forumCreatorUid.isEmpty() && *myUid == forumCreatorUid)
        || rights.hasManageRole;
    return rights;
}

bool canDeleteComment(const std::optional<QString> &myUid, const QString &commentAuthorUid, const PostRights &rights)
{
    // Uses hasManageRole and not canManage, so writing the post or creating the forum does not by
    // itself let someone delete other people's comments.
    return myUid && (*myUid == commentAuthorUid || rights.hasManageRole);
}

QString formatPostTime(qint64 ms)
{
    // Local time, with zero-padded month, day, hour and minute, as in "2024-03-05 09:07".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    return QString::number(at.date().year()) + at.toString(QStringLiteral("-MM-dd HH:mm"));
}

QString relativeTime(qint64 thenMs, qint64 nowMs)
{
    // An age of 5,400,000 ms (90 minutes) gives days 0, hours 1, minutes 90, and so "1 hr ago":
    // the largest unit that is not zero wins. A time in the future gives a negative age, which
    // fails the day and hour tests and ends as "Just now".
    const qint64 age = nowMs - thenMs; // whole units truncate toward zero
    const qint64 days = age / 86'400'000;
    const qint64 hours = age / 3'600'000;
    const qint64 minutes = age / 60'000;
    // Six days and 23 hours still truncates to 6 and reads "6 d ago"; from seven full days on the
    // date itself is shown.
    if (days > 6)
        return formatPostTime(thenMs);
    if (days >= 1)
        return text("dAgo").arg(days);
    if (hours > 0)
        return text("hrAgo").arg(hours);
    if (minutes < 1)
        return text("justNow");
    return text("minAgo").arg(minutes);
}

QString postShareText(const QString &title, const QString &content)
{
    // Title "Hi" and content "Text" give "Hi", a blank line, "Text", a blank line, "---" and the
    // forum line. An untitled post starts straight with its content, with no blank lines before
    // it.
    QString out;
    if (!title.isEmpty())
        out += title + QStringLiteral("\n\n");
    out += content + QStringLiteral("\n\n---\n") + text("fromForum") + QLatin1Char('\n');
    return out;
}

bool hasStickerCode(const QString &text)
{
    // Matches a code such as ":cats+wave-1:" anywhere in the text. ":smile:" has no plus sign and
    // does not match, and a hyphen is allowed only after the plus, so ":my-cats+wave:" does not
    // match either. The expression is static, so it is built once.
    static const QRegularExpression kCode(QStringLiteral(":[A-Za-z0-9_]+\\+[A-Za-z0-9_-]+:"));
    return kCode.match(text).hasMatch();
}

} // namespace forum

// Name and avatar are worked out from the stored profile when a role is read, but the time text,
// the delete right and the deleting mark are values fixed in the row. They change only when the
// row is replaced, so "5 min ago" stays as it is until the next load.
ForumCommentModel::ForumCommentModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "commentId", [](const ForumCommentRow &r) { return QVariant(r.comment.id); }},
         {AuthorUidRole, "authorUid", [](const ForumCommentRow &r) { return QVariant(r.comment.authorUid); }},
         {AuthorNameRole, "authorName",
          [](const ForumCommentRow &r) { return QVariant(nameOf(r.author, r.comment.authorUid)); }},
         {AuthorAvatarRole, "authorAvatar",
          [](const ForumCommentRow &r) {
              return QVariant(r.author ? r.author->avatarUrl().value_or(QString()) : QString());
          }},
         {ContentRole, "content", [](const ForumCommentRow &r) { return QVariant(r.comment.content); }},
         {TimeRole, "timeText", [](const ForumCommentRow &r) { return QVariant(r.timeText); }},
         {CanDeleteRole, "canDelete", [](const ForumCommentRow &r) { return QVariant(r.canDelete); }},
         {DeletingRole, "deleting", [](const ForumCommentRow &r) { return QVariant(r.deleting); }}},
        [](const ForumCommentRow &r) { return r.comment.id; }, parent)
{}

ForumPostDetailState::ForumPostDetailState(QObject *parent)
    : QObject(parent), m_comments(this), m_draftTimer(new Timer(this))
{
    if (const std::optional<UserProfile> &me = AuthState::instance().profile())
        m_myAvatar = me->avatarUrl().value_or(QString());
    m_markdownEnabled = SettingsStore::instance().get(settings::enableMarkdownRendering);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this] {
        // The signal carries no hint of which setting changed, so the value is read again and
        // compared; other settings then cause no markdownEnabledChanged.
        const bool on = SettingsStore::instance().get(settings::enableMarkdownRendering);
        if (on == m_markdownEnabled)
            return;
        m_markdownEnabled = on;
        emit markdownEnabledChanged();
    });
    // Each start gives at most one save. setCommentText starts the timer on an edit, and the
    // destructor takes an active timer to mean there is text not yet saved.
    m_draftTimer->setSingleShot(true);
    connect(m_draftTimer, &Timer::timeout, this,
            [this] { runDetached(saveCommentDraft(), QStringLiteral("ForumPostDetail.saveCommentDraft")); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumPostDetailState::textsChanged);
    auto &publisher = ForumPublisher::instance();
    // The full-screen editor took over this comment: its text mirrors into the box, and its
    // publish clears the box and reloads at once (the publisher notifies again when it is stored).
    connect(&publisher, &ForumPublisher::contentMirrored, this, [this](const QString &id, const QString &value) {
        // The publisher is one instance for the whole app, so its signals also arrive for other
        // drafts; only the one with this page's draft id concerns this box.
        if (id == draftId())
            replaceCommentText(value);
    });
    connect(&publisher, &ForumPublisher::started, this, [this](const QString &scope, const QString &id) {
        if (scope != DraftStore::kForumCommentScope || id != draftId())
            return;
        // replaceCommentText leaves the draft timer alone, so a save that was already waiting has
        // to be stopped as well. Otherwise it would store the emptied box over the draft while the
        // comment is being published.
        replaceCommentText({});
        m_draftTimer->stop();
        QPointer self(this);
        // The pointer goes in as a parameter and not as a capture: parameters are copied into the
        // coroutine's frame, whereas captures live in the lambda object, which is gone after this
        // statement while the load still waits.
        runDetached(
            [](QPointer<ForumPostDetailState> self) -> QCoro::Task<void> {
                co_await self->loadData();
                if (self)
                    ForumChangeNotifier::instance().notifyChanged(self->m_postId);
            }(self),
            QStringLiteral("ForumPostDetail.editorPublished"));
    });
}

ForumPostDetailState::~ForumPostDetailState()
{
    // Leaving the page before the delay is over would lose the last edits, so a waiting save is
    // done now. It runs as the store's own task and not as a coroutine of this object, which is
    // about to vanish.
    if (m_draftTimer->isActive() && m_started) {
        m_draftTimer->stop();
        runDetached(DraftStore::instance().saveDraft(DraftStore::kForumCommentScope, draftId(),
                                                     QJsonObject{{QStringLiteral("content"), m_commentText}}),
                    QStringLiteral("ForumPostDetail.saveCommentDraft"));
    }
}

QVariantMap ForumPostDetailState::texts() const { return L10n::instance().texts(kTexts); }

void ForumPostDetailState::setForumId(const QString &id)
{
    if (id == m_forumId)
        return;
    m_forumId = id;
    idsUpdated();
}

void ForumPostDetailState::setPostId(const QString &id)
{
    if (id == m_postId)
        return;
    m_postId = id;
    idsUpdated();
}

void ForumPostDetailState::idsUpdated()
{
    emit idsChanged();
    // Before start() the ids are only stored, so they can be set in either order without loading
    // anything. Afterwards a new id clears m_started so that start() runs in full again. When both
    // ids change, the first of the two runs sees a mixed pair, and loadData drops its result once
    // the second id is set.
    if (!m_started)
        return;
    m_started = false;
    start();
}

void ForumPostDetailState::start()
{
    // Repeated calls do nothing until an id changes. The load, the mention candidates and the
    // draft are three separate tasks, so none waits for another.
    if (m_started)
        return;
    m_started = true;
    runDetached(loadData(), QStringLiteral("ForumPostDetail.loadData"));
    loadForumMentionCandidatesFor(
        this,
        [this](const QVariantList &candidates) {
            m_mentionCandidates = candidates;
            emit mentionCandidatesChanged();
        },
        QStringLiteral("ForumPostDetail.loadMentionCandidates"));
    runDetached(restoreCommentDraft(), QStringLiteral("ForumPostDetail.restoreCommentDraft"));
}

void ForumPostDetailState::reload() { runDetached(loadData(), QStringLiteral("ForumPostDetail.loadData")); }

QVariantMap ForumPostDetailState::postMap() const
{
    if (!m_post)
        return {};
    QVariantList files;
    for (const FileAttachmentInfo &file : m_post->attachments)
        files << attachmentToVariant(file);
    return {{QStringLiteral("id"), m_post->id},
            {QStringLiteral("title"), m_post->title},
            {QStringLiteral("content"), m_post->content},
            {QStringLiteral("authorUid"), m_post->authorUid},
            {QStringLiteral("isPinned"), m_post->isPinned},
            {QStringLiteral("timeText"), forum::formatPostTime(m_post->createdAt)},
            {QStringLiteral("attachments"), files}};
}

QString ForumPostDetailState::pageTitle() const
{
    return m_post && !m_post->title.isEmpty() ? m_post->title : text("postDetail");
}

QString ForumPostDetailState::authorName() const { return m_post ? nameOf(m_author, m_post->authorUid) : QString(); }

QString ForumPostDetailState::authorAvatar() const
{
    return m_author ? m_author->avatarUrl().value_or(QString()) : QString();
}

QString ForumPostDetailState::commentCountText() const { return text("comments").arg(commentCount()); }

QCoro::Task<void> ForumPostDetailState::loadData()
{
    // The page can be closed during any await below, so self is checked after each one before a
    // member is used.
    QPointer self(this);
    m_loading = true;
    emit changed();
    try {
        const std::optional<qint64> fid = parseForumId(m_forumId);
        const std::optional<qint64> pid = parseForumId(m_postId);
        // Throwing sends malformed ids down the same path as a failed request: logged, with
        // loading ended.
        if (!fid || !pid)
            throw std::runtime_error("Invalid IDs");
        // Copies, because the members can change to another post while the requests run; they are
        // compared again before anything is shown.
        const QString forumId = m_forumId;
        const QString postId = m_postId;
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (!self)
            co_return;
        const std::optional<ForumPost> post = co_await api::getPost(base, *fid, *pid);
        if (!self)
            co_return;
        const QList<Forum> forums = co_await api::getForumList(base);
        if (!self)
            co_return;
        std::optional<Forum> forum;
        for (const Forum &f : forums) {
            if (f.id == forumId) {
                forum = f;
                break;
            }
        }
        // Stays -1 when nobody is signed in or no membership row names this forum. Should several
        // rows do so, the highest role counts: 0 and 50 give 50.
        qint64 myRole = -1;
        if (const std::optional<ForumSigner> signer = currentForumSigner()) {
            const QList<ForumMembership> memberships = co_await api::getMyMemberships(signer->first, signer->second);
            if (!self)
                co_return;
            for (const ForumMembership &m : memberships) {
                if (m.fid == *fid)
                    myRole = std::max(myRole, m.role);
            }
        }
        const std::optional<QList<ForumComment>> comments = co_await api::getAllComments(base, *fid, *pid);
        if (!self)
            co_return;
        // Collects each author once, so one request fetches all profiles: a post by 7 with
        // comments by 7, 9 and 7 asks for 7 and 9. A uid that does not parse is left out, and its
        // author is shown by uid.
        QList<qint64> uids;
        auto want = [&uids](const QString &uid) {
            if (const std::optional<qint64> n = parseForumId(uid); n && !uids.contains(*n))
                uids << *n;
        };
        if (post)
            want(post->authorUid);
        for (const ForumComment &c : comments.value_or(QList<ForumComment>()))
            want(c.authorUid);
        QMap<qint64, std::optional<UserProfile>> profiles;
        if (!uids.isEmpty()) {
            profiles = co_await api::getUsersByUids(base, uids);
            if (!self)
                co_return;
        }
        // A uid missing from the reply gives nullopt through value()'s default, the same as one
        // that does not parse, so nameOf's fallback covers both.
        auto profileOf = [&profiles](const QString &uid) -> std::optional<UserProfile> {
            const std::optional<qint64> n = parseForumId(uid);
            return n ? profiles.value(*n) : std::nullopt;
        };
        // This comes after the last await, so the ids cannot change between the check and the
        // assignments below. An earlier check would let a slow reply overwrite the newer post.
        if (forumId != m_forumId || postId != m_postId)
            co_return; // the page shows another post now; its own load brings it
        // Nothing shown was touched before this point, so a request that throws leaves the former
        // post and comments in place. A post that was not found is assigned too, and empties
        // postMap().
        m_post = post;
        m_forum = forum;
        m_author = post ? profileOf(post->authorUid) : std::nullopt;
        const std::optional<QString> me = myUidText();
        // The rights have to be set before the rows are built, since canDeleteComment reads them
        // for each row.
        m_rights = forum::postRights(me, post ? post->authorUid : QString(), forum ? forum->createdByUid : QString(),
                                     myRole, siteAdmin());
        QList<ForumCommentRow> rows;
        // Taken once, so all rows measure their age from the same moment.
        const qint64 now = nowMs();
        for (const ForumComment &c : comments.value_or(QList<ForumComment>())) {
            // The deleting mark is read from the set because a reload builds new rows; a comment
            // whose removal is still under way would otherwise lose it.
            rows << ForumCommentRow{c, profileOf(c.authorUid), forum::canDeleteComment(me, c.authorUid, m_rights),
                                    m_deletingComments.contains(c.id), forum::relativeTime(c.createdAt, now)};
        }
        m_comments.setRows(rows);
        m_loading = false;
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("ForumPostDetail: _loadData failed"), currentFailureText());
        if (!self)
            co_return;
        m_loading = false;
        emit changed();
    }
}

void ForumPostDetailState::setCommentText(const QString &value)
{
    // An unchanged value must not arm the timer, for instance when a field hands back text that
    // replaceCommentText has just put in.
    if (value == m_commentText)
        return;
    m_commentText = value;
    emit commentTextChanged();
    // Text set before start() is kept but not yet saved as a draft.
    if (m_started)
        m_draftTimer->start(kDraftDelayMs);
}

void ForumPostDetailState::replaceCommentText(const QString &value)
{
    // For text that does not come from typing: it does not arm the draft timer.
    // commentTextReplaced is emitted even when the value is equal, unlike commentTextChanged.
    if (value != m_commentText) {
        m_commentText = value;
        emit commentTextChanged();
    }
    emit commentTextReplaced();
}

QCoro::Task<void> ForumPostDetailState::saveCommentDraft()
{
    // Text and draft id are read before the first suspension and no member is used after it, so
    // this needs no QPointer even if the page closes during the save.
    QJsonObject values;
    values.insert(QStringLiteral("content"), m_commentText);
    QCoro::Task<void> saving = DraftStore::instance().saveDraft(DraftStore::kForumCommentScope, draftId(), values);
    co_await std::move(saving);
}

QCoro::Task<void> ForumPostDetailState::restoreCommentDraft()
{
    QPointer self(this);
    const QString id = draftId();
    // A comment the editor is publishing is no draft any more, whatever is stored until the reply.
    if (ForumPublisher::instance().isPublishing(DraftStore::kForumCommentScope, id))
        co_return;
    const std::optional<QJsonObject> draft = co_await DraftStore::instance().loadDraft(DraftStore::kForumCommentScope,
                                                                                       id);
    // All of this may have changed while the draft was read: the page closed or moved to another
    // post, the user began typing, or the editor started publishing. Text already in the box wins
    // over the stored draft.
    if (!self || !draft || id != draftId() || !m_commentText.isEmpty()
        || ForumPublisher::instance().isPublishing(DraftStore::kForumCommentScope, id))
        co_return;
    const QJsonValue content = draft->value(QStringLiteral("content"));
    if (content.isString() && !content.toString().isEmpty())
        replaceCommentText(content.toString());
}

void ForumPostDetailState::submitComment()
{
    runDetached(sendComment(), QStringLiteral("ForumPostDetail.submitComment"));
}

QCoro::Task<void> ForumPostDetailState::sendComment()
{
    const QString comment = m_commentText.trimmed();
    const std::optional<ForumSigner> signer = currentForumSigner();
    const std::optional<qint64> fid = parseForumId(m_forumId);
    const std::optional<qint64> pid = parseForumId(m_postId);
    // A text of only spaces is not sent. No await lies between this check and setting
    // m_sendingComment, so a second tap cannot send the comment twice.
    if (comment.isEmpty() || !signer || !fid || !pid || m_sendingComment)
        co_return;
    QPointer self(this);
    // Draft id and post id are copied so that the clean-up and the notice after the awaits concern
    // the post the comment was sent to.
    const QString id = draftId();
    const QString postId = m_postId;
    m_sendingComment = true;
    emit changed();
    try {
        const bool ok = co_await api::sendComment(signer->first, signer->second, *fid, *pid, comment);
        if (!self)
            co_return;
        m_sendingComment = false;
        emit changed();
        // On a refusal the box and its draft stay as they are, so the user can send again.
        if (!ok) {
            snack("commentFailed");
            co_return;
        }
        // The timer is stopped before the draft is deleted; a save still waiting could otherwise
        // write a draft back after the deletion.
        m_draftTimer->stop();
        replaceCommentText({});
        co_await DraftStore::instance().deleteDraft(DraftStore::kForumCommentScope, id);
        if (!self)
            co_return;
        snack("commentPosted");
        co_await self->loadData();
        // Needs no check of self, because it uses only the local copy of the id. loadData catches
        // its own failures, so the notice goes out even when the reload fails.
        ForumChangeNotifier::instance().notifyChanged(postId);
    } catch (...) {
        appLogger().error(QStringLiteral("_submitComment failed"), currentFailureText());
        if (!self)
            co_return;
        m_sendingComment = false;
        emit changed();
        snack("commentFailed");
    }
}

QVariantMap ForumPostDetailState::editorExtra() const
{
    // Hands over the text in the box and not the stored draft, which can lag behind while the
    // timer runs.
    return {{QStringLiteral("isComment"), true},
            {QStringLiteral("postId"), m_postId},
            {QStringLiteral("initialText"), m_commentText}};
}

void ForumPostDetailState::openEditor(router::AppRouter *router) const
{
    if (router)
        router->push(QStringLiteral("/forum-editor/") + m_forumId, editorExtra());
}

void ForumPostDetailState::setCommentDeleting(const QString &id, bool on)
{
    // The mark is kept twice: in the set, from which loadData restores it after a reload, and in
    // the row now shown. If the id is in no row, only the set changes.
    if (on)
        m_deletingComments.insert(id);
    else
        m_deletingComments.remove(id);
    const QList<ForumCommentRow> &rows = m_comments.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).comment.id == id) {
            ForumCommentRow row = rows.at(i);
            row.deleting = on;
            m_comments.replaceRecord(i, row);
        }
    }
}

void ForumPostDetailState::confirmDeleteComment(const QString &commentId)
{
    QPointer self(this);
    runDetached(
        [](QPointer<ForumPostDetailState> self, QString id) -> QCoro::Task<void> {
            const QList<AlertAction> actions{{text("cancel"), false, false, false},
                                             {text("deleteComment"), true, true, true}};
            const QVariant choice = co_await AlertService::instance().showInfoAlert(text("deleteCommentQuestion"),
                                                                                    text("deleteComment"), actions);
            // Only a valid, true choice confirms; an invalid QVariant counts as a cancel.
            const bool confirmed = choice.isValid() && choice.toBool();
            if (self)
                co_await self->deleteComment(id, confirmed);
        }(self, commentId),
        QStringLiteral("ForumPostDetail.deleteComment"));
}

QCoro::Task<void> ForumPostDetailState::deleteComment(QString commentId, bool confirmed)
{
    // The signer and ids are read after the alert has closed, so they are those of that moment.
    // The comment id is a by-value parameter because a reference could dangle once the coroutine
    // suspends.
    const std::optional<ForumSigner> signer = currentForumSigner();
    const std::optional<qint64> fid = parseForumId(m_forumId);
    const std::optional<qint64> pid = parseForumId(m_postId);
    if (!confirmed || !signer || !fid || !pid)
        co_return;
    QPointer self(this);
    const QString postId = m_postId;
    setCommentDeleting(commentId, true);
    const bool ok = co_await api::removeComment(signer->first, signer->second, *fid, *pid, commentId);
    if (!self)
        co_return;
    setCommentDeleting(commentId, false);
    if (!ok) {
        snack("deleteCommentFailed");
        co_return;
    }
    // The row is looked up again by id, since a reload during the request may have moved it. Going
    // backwards keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = m_comments.rows().size() - 1; i >= 0; --i) {
        if (m_comments.rows().at(i).comment.id == commentId)
            m_comments.removeRecord(i);
    }
    emit changed();
    snack("commentDeleted");
    ForumChangeNotifier::instance().notifyChanged(postId);
}

void ForumPostDetailState::confirmDeletePost()
{
    QPointer self(this);
    runDetached(
        [](QPointer<ForumPostDetailState> self) -> QCoro::Task<void> {
            const QList<AlertAction> actions{{text("cancel"), false, false, false},
                                             {text("deletePost"), true, true, true}};
            const QVariant choice = co_await AlertService::instance().showInfoAlert(text("deletePostQuestion"),
                                                                                    text("deletePost"), actions);
            const bool confirmed = choice.isValid() && choice.toBool();
            if (self)
                co_await self->deletePost(confirmed);
        }(self),
        QStringLiteral("ForumPostDetail.deletePost"));
}

QCoro::Task<void> ForumPostDetailState::deletePost(bool confirmed)
{
    const std::optional<ForumSigner> signer = currentForumSigner();
    const std::optional<qint64> fid = parseForumId(m_forumId);
    const std::optional<qint64> pid = parseForumId(m_postId);
    // m_deletingPost keeps a second confirmation from sending another request while the first is
    // running.
    if (!confirmed || !signer || !fid || !pid || m_deletingPost)
        co_return;
    QPointer self(this);
    m_deletingPost = true;
    emit changed();
    const bool ok = co_await api::removePost(signer->first, signer->second, *fid, *pid);
    if (!self)
        co_return;
    // Only a refusal clears the flag. After a success it stays set, so the deleted post cannot be
    // deleted again while the page is closing.
    if (!ok) {
        m_deletingPost = false;
        emit changed();
        snack("deletePostFailed");
        co_return;
    }
    snack("postDeleted");
    ForumChangeNotifier::instance().notifyChanged();
    // Emitted last, after which no member is used, so a receiver may close the page at once.
    emit leaveRequested();
}

void ForumPostDetailState::copyPost()
{
    if (!m_post)
        return;
    QPointer self(this);
    // Built before the coroutine starts, so a reload that finishes meanwhile does not change what
    // is copied.
    const QString shared = forum::postShareText(m_post->title, m_post->content);
    runDetached(
        [](QPointer<ForumPostDetailState> self, QString shared) -> QCoro::Task<void> {
            const bool copied = co_await copyTextToClipboard(shared);
            if (!self)
                co_return;
            if (copied)
                snack("postCopied");
            else
                snack("copyFailed", SnackbarService::Error);
        }(self, shared),
        QStringLiteral("ForumPostDetail.copyPost"));
}

QUrl ForumPostDetailState::mailtoUrl() const
{
    if (!m_post)
        return {};
    // The body is the same text that copyPost puts on the clipboard. The title is both the subject
    // and the first line of the body; an untitled post gets no subject item at all.
    QueryItems items;
    if (!m_post->title.isEmpty())
        setQueryItem(items, QStringLiteral("subject"), m_post->title);
    setQueryItem(items, QStringLiteral("body"), forum::postShareText(m_post->title, m_post->content));
    return withQueryItems(QUrl(QStringLiteral("mailto:")), items);
}

void ForumPostDetailState::emailPost()
{
    if (!m_post)
        return;
    auto *launcher = platform::channel<platform::UrlLauncherChannel>(platform::names::kUrlLauncher);
    // Evaluated left to right: the mailto URL is built only for a launcher that exists and is
    // available. No launcher, an unavailable one and a refused launch all end in the same
    // snackbar; the log tells a missing launcher from the rest.
    const bool launched = launcher && launcher->isAvailable() && launcher->launch(mailtoUrl());
    if (!launched) {
        appLogger().error(QStringLiteral("share post failed"),
                          launcher ? launcher->unavailableReason() : QStringLiteral("no URL launcher"));
        snack("shareFailed", SnackbarService::Error);
    }
}

} // namespace pm
