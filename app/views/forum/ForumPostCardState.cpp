// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostCardState.h"

#include "ForumPostCaches.h"
#include "ForumTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"
#include "views/common/SmallViewSupport.h"
#include "views/file/FileCardRules.h"

#include <QRegularExpression>

#include <utility>

namespace pm {

namespace {

// Holds the state behind one forum post card, along with the text helpers and the list model for
// posts. setPost() stores a record, signals the fields that differ and calls reload() when the
// author or comment data changed. reload() shows the values the list carried, then load()
// completes them from the shared caches. tell() compares a snapshot of the displayed values with
// the previous one and signals the differences. A generation number, raised at each reload, makes
// results of older loads fall away.
constexpr qsizetype kPreviewLimit = 200;
// A line break at or before this position is ignored, as cutting there would leave a very short
// preview.
constexpr qsizetype kBreakAfter = 100;

// Ids are text in the records but integers in the fetch calls. "12" gives 12; an empty or
// non-numeric text gives nothing, and callers then skip the request.
std::optional<qint64> idOf(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

QString text(const char *key) { return lookupText(forum::viewTexts(), QString::fromLatin1(key)); }

// Compares what the loaded values depend on. A new title, text or pin is signalled by setPost()
// without a fetch.
bool needsReload(const ForumPost &a, const ForumPost &b)
{
    return a.id != b.id || a.authorUid != b.authorUid || a.commentCount != b.commentCount
        || a.lastCommentUid != b.lastCommentUid || a.lastCommentContent != b.lastCommentContent;
}

} // namespace

// Prefers to cut at a line break. For a text of 300 characters whose last break within the limit
// is at 150, the first 150 remain; if that break is at 80, the cut falls at 200. The ellipsis is
// added on top of that length.
QString forumContentPreview(const QString &content)
{
    if (content.size() <= kPreviewLimit)
        return content;
    const qsizetype lineBreak = content.lastIndexOf(QLatin1Char('\n'), kPreviewLimit);
    QString cut = content.left(lineBreak > kBreakAfter ? lineBreak : kPreviewLimit);
    // Trailing blanks go first, so the ellipsis sits directly on the last word.
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QChar(0x2026);
}

// Counts code points of the trimmed text, so an emoji stored as two UTF-16 units counts once and
// blank lines at the end do not count.
bool isForumContentTruncated(const QString &content) { return content.trimmed().toUcs4().size() > kPreviewLimit; }

bool hasStickerCode(const QString &content)
{
    // Both halves around the plus are required: ":pack+smile:" matches, ":smile:" does not. A
    // hyphen is accepted after the plus but not before it. Being static, the pattern is built
    // once.
    static const QRegularExpression code(QStringLiteral(":[A-Za-z0-9_]+\\+[A-Za-z0-9_-]+:"));
    return code.match(content).hasMatch();
}

// Forum id and post id together identify a row. The "post" role carries the whole record, in the
// form setPostValue() unpacks.
ForumPostListModel::ForumPostListModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "postId", [](const ForumPost &p) { return QVariant(p.id); }},
         {PostRole, "post", [](const ForumPost &p) { return QVariant::fromValue(p); }},
         {TitleRole, "title", [](const ForumPost &p) { return QVariant(p.title); }},
         {PinnedRole, "pinned", [](const ForumPost &p) { return QVariant(p.isPinned); }},
         {CommentCountRole, "commentCount", [](const ForumPost &p) { return QVariant(qlonglong(p.commentCount)); }}},
        [](const ForumPost &p) { return p.forumId + QLatin1Char('/') + p.id; }, parent)
{}

ForumPostCardState::ForumPostCardState(QObject *parent) : QObject(parent)
{
    m_dateText = localDateTime(m_post.createdAt).toString(QStringLiteral("yyyy-MM-dd"));
    // The first snapshot gives tell() something to compare with.
    m_told = current();
    connect(&ForumChangeNotifier::instance(), &ForumChangeNotifier::changed, this, &ForumPostCardState::onForumChange);
    // Names without a profile, the comment count text and the menu items contain localized
    // strings, so their signals are sent though no data changed. Renewing the snapshot keeps the
    // next tell() from reporting the new names a second time.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        m_told = current();
        emit authorChanged();
        emit commentCountChanged();
        emit lastCommentAuthorChanged();
        emit stateChanged();
        emit canManageChanged();
    });
}

ForumPostCardState::~ForumPostCardState() = default;

// The first post is announced in full even if it equals the default record. Members are replaced
// before any signal goes out, so handlers read the new post.
void ForumPostCardState::setPost(const ForumPost &post)
{
    const bool first = !m_hasPost;
    // Must be worked out before the exchange below, while m_post still holds the old record.
    const bool reloadNeeded = first || needsReload(m_post, post);
    if (!first && post == m_post)
        return;
    const ForumPost old = std::exchange(m_post, post);
    m_hasPost = true;
    if (first || old.createdAt != post.createdAt) {
        const QString date = localDateTime(post.createdAt).toString(QStringLiteral("yyyy-MM-dd"));
        // The exchange stores the new text and returns the old one. A creation time that moves
        // within the same local day therefore sends no signal.
        if (date != std::exchange(m_dateText, date))
            emit dateTextChanged();
    }
    if (first || old.attachments != post.attachments) {
        QVariantList files;
        for (const FileAttachmentInfo &file : post.attachments)
            files << attachmentToVariant(file);
        // Compared again after conversion, so the signal is sent when the list the view receives
        // differs.
        if (files != std::exchange(m_attachments, files))
            emit attachmentsChanged();
    }
    if (first || old.title != post.title)
        emit titleChanged();
    if (first || old.content != post.content)
        emit contentChanged();
    if (first || old.isPinned != post.isPinned)
        emit pinnedChanged();
    emit postChanged();
    // Comes last because it starts from m_post and may deliver its values before returning.
    if (reloadNeeded)
        reload();
}

// A value that is no post is ignored and the card keeps what it had.
void ForumPostCardState::setPostValue(const QVariant &value)
{
    if (value.canConvert<ForumPost>())
        setPost(value.value<ForumPost>());
}

// Setting the map starts no load; the next profileOf() call consults it.
void ForumPostCardState::setProfiles(ForumProfileMap *profiles)
{
    if (profiles == m_profiles)
        return;
    m_profiles = profiles;
    emit profilesChanged();
}

void ForumPostCardState::setCanManage(bool on)
{
    if (on == m_canManage)
        return;
    m_canManage = on;
    emit canManageChanged();
}

// Until a profile is known, the localized prefix and the uid stand in: for uid 42, the prefix
// followed by 42.
QString ForumPostCardState::authorName() const
{
    return m_author ? m_author->username : text("uidPrefix") + m_post.authorUid;
}

QString ForumPostCardState::authorAvatar() const
{
    return m_author ? m_author->avatarUrl().value_or(QString()) : QString();
}

QString ForumPostCardState::lastCommentAuthorName() const
{
    return m_lastCommentAuthor ? m_lastCommentAuthor->username
                               : text("uidPrefix") + m_lastCommentUid.value_or(QString());
}

QString ForumPostCardState::lastCommentAuthorAvatar() const
{
    return m_lastCommentAuthor ? m_lastCommentAuthor->avatarUrl().value_or(QString()) : QString();
}

QString ForumPostCardState::commentsText() const { return text("comments").arg(m_commentCount); }

// Delete appears with manage rights, and activate() tests the same flag again in case they were
// withdrawn while the menu was open.
QVariantList ForumPostCardState::menuItems() const
{
    QVariantList items{
        QVariantMap{{"action", "copy"}, {"text", text("copyText")}, {"icon", icons::glyph(icons::contentCopy)}},
        QVariantMap{{"action", "report"}, {"text", text("report")}, {"icon", icons::glyph(icons::flag)}},
    };
    if (m_canManage)
        items.append(
            QVariantMap{{"action", "delete"}, {"text", text("deletePost")}, {"icon", icons::glyph(icons::trash)}});
    return items;
}

QVariantMap ForumPostCardState::texts() const { return L10n::instance().texts(forum::viewTexts()); }

void ForumPostCardState::activate(const QString &action)
{
    // The coroutine lambda takes the card and the text as parameters, not captures: parameters are
    // stored in the coroutine frame, whereas captures would die with the temporary lambda at the
    // first suspension.
    if (action == QLatin1String("copy")) {
        // "Copied" only when the clipboard took it, and only while the card is still there.
        runDetached(
            [](QPointer<ForumPostCardState> self, QString content) -> QCoro::Task<void> {
                const bool copied = co_await copyTextToClipboard(std::move(content));
                if (!self)
                    co_return;
                if (copied)
                    SnackbarService::instance().show(text("copied"), SnackbarService::Info);
                else
                    SnackbarService::instance().show(text("copyFailed"), SnackbarService::Error);
            }(QPointer(this), m_post.content),
            QStringLiteral("ForumPostCard.copy"));
    } else if (action == QLatin1String("report")) {
        // The reported target joins both ids with a colon: post 12 in forum 7 is sent as "7:12".
        emit reportRequested(m_post.forumId + QLatin1Char(':') + m_post.id, QStringLiteral("post"));
    } else if (action == QLatin1String("delete") && m_canManage) {
        emit deleteRequested();
    }
}

// A change that names another post is skipped; one without a post id concerns any card that has a
// post. Cached comments are dropped before the reload, otherwise the load could read the list from
// before the change.
void ForumPostCardState::onForumChange(const ForumChange &change)
{
    if (!m_hasPost || (change.postId && *change.postId != m_post.id))
        return;
    const std::optional<qint64> fid = idOf(m_post.forumId);
    const std::optional<qint64> pid = idOf(m_post.id);
    if (fid && pid)
        ForumPostCaches::instance().dropComments(*fid, *pid);
    reload();
}

// Collects the values as the view sees them, with name fallbacks applied, so tell() notices a
// change in the fallback text as well.
ForumPostCardState::Told ForumPostCardState::current() const
{
    return {authorName(),
            authorAvatar(),
            m_loaded,
            m_commentCount,
            m_lastCommentContent,
            lastCommentAuthorName(),
            lastCommentAuthorAvatar()};
}

// The new snapshot is stored before the first signal. stateChanged() is sent on each call, even if
// no single value differs.
void ForumPostCardState::tell()
{
    const Told before = std::exchange(m_told, current());
    if (before.authorName != m_told.authorName || before.authorAvatar != m_told.authorAvatar)
        emit authorChanged();
    if (before.loaded != m_told.loaded)
        emit loadedChanged();
    if (before.commentCount != m_told.commentCount)
        emit commentCountChanged();
    if (before.lastCommentContent != m_told.lastCommentContent)
        emit lastCommentChanged();
    if (before.lastCommentAuthorName != m_told.lastCommentAuthorName
        || before.lastCommentAuthorAvatar != m_told.lastCommentAuthorAvatar)
        emit lastCommentAuthorChanged();
    emit stateChanged();
}

void ForumPostCardState::reload()
{
    // From here on, a load still running under an older number finds a mismatch and discards its
    // result.
    const quint64 generation = ++m_generation;
    // What the list carried shows at once, beside the spinner, until the load ends.
    m_commentCount = m_post.commentCount;
    m_lastCommentUid = m_post.lastCommentUid;
    m_lastCommentContent = m_post.lastCommentContent;
    m_lastCommentAuthor.reset();
    m_loaded = false;
    // If the counter goes from 3 to 4 during the call below, the load ended at once and has told
    // its values; if it is still 3, the load is waiting and tell() shows the interim state. A
    // changed generation means a nested reload took over, which does its own telling.
    const int finishedBefore = m_loadsFinished;
    runDetached(load(generation), QStringLiteral("ForumPostCard.load"));
    // A load that ended at once (all of it cached) has told its values already; telling the
    // spinner row first would lay the card out twice for a state no frame shows.
    if (m_loadsFinished == finishedBefore && generation == m_generation)
        tell();
}

// Asks the shared map first, then the process-wide cache. A uid that is not a number gives no
// profile and causes no request.
QCoro::Task<std::optional<UserProfile>> ForumPostCardState::profileOf(QString uid)
{
    QPointer self(this);
    if (m_profiles && m_profiles->contains(uid))
        co_return m_profiles->value(uid);
    const std::optional<qint64> id = idOf(uid);
    if (!id)
        co_return std::nullopt;
    const SharedResult<ForumPostCaches::Profile> pending = ForumPostCaches::instance().profileFor(*id);
    const std::optional<UserProfile> profile = co_await pending.wait();
    // The card may be gone after the wait, so self is tested before the map member. A lookup that
    // ended without a profile is handed to the map as well.
    if (self && m_profiles)
        m_profiles->insert(uid, profile);
    co_return profile;
}

// Gathers everything in locals and writes the members in one go at the end, so the card never
// shows a mix of two loads. After each wait, self is checked before the object is used again.
QCoro::Task<void> ForumPostCardState::load(quint64 generation)
{
    QPointer self(this);
    // A copy, because setPost() may replace m_post while this load is suspended.
    const ForumPost post = m_post;
    const std::optional<qint64> fid = idOf(post.forumId);
    const std::optional<qint64> pid = idOf(post.id);
    qint64 count = post.commentCount;
    std::optional<QString> lastUid = post.lastCommentUid;
    std::optional<QString> lastContent = post.lastCommentContent;
    std::optional<UserProfile> author;
    std::optional<UserProfile> lastAuthor;
    try {
        author = co_await profileOf(post.authorUid);
        if (!self)
            co_return;
        // Comments are fetched when the list lacks the last commenter or the last text; with both
        // present this step costs nothing.
        if ((!lastUid || !lastContent) && fid && pid) {
            const SharedResult<ForumPostCaches::Comments> pending = ForumPostCaches::instance().commentsFor(*fid, *pid);
            const ForumPostCaches::Comments comments = co_await pending.wait();
            if (!self)
                co_return;
            // A failed fetch keeps what the list carried.
            if (comments) {
                // The fetched size replaces the count from the list. For an empty result the count
                // becomes 0 and the last-comment values stay as the list gave them.
                count = comments->size();
                if (!comments->isEmpty()) {
                    lastUid = comments->last().authorUid;
                    lastContent = comments->last().content;
                }
            }
        }
        if (lastUid) {
            lastAuthor = co_await profileOf(*lastUid);
            if (!self)
                co_return;
        }
    } catch (...) {
        // After an exception the values reload() set remain, and marking the card loaded ends the
        // spinner. An outdated load leaves that to its successor.
        appLogger().error(QStringLiteral("ForumDetailScreen: post card load failed"), currentFailureText());
        if (!self || generation != m_generation)
            co_return;
        m_loaded = true;
        ++m_loadsFinished;
        tell();
        co_return;
    }
    // If this load ran as number 4 and a reload has since made it 5, the result is dropped. The
    // object is known to exist here, as nothing was awaited since the last check of self.
    if (generation != m_generation)
        co_return;
    m_author = std::move(author);
    m_commentCount = count;
    m_lastCommentUid = std::move(lastUid);
    m_lastCommentContent = std::move(lastContent);
    m_lastCommentAuthor = std::move(lastAuthor);
    m_loaded = true;
    // Raised before tell(), so reload() can see on return that the values are already out.
    ++m_loadsFinished;
    tell();
}

} // namespace pm
