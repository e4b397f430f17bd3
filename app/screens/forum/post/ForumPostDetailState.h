// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"

#include "shell/router/AppRouter.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

class Timer;

namespace forum {

/// Who may do what on a post page.
struct PostRights {
    bool hasManageRole = false; // forum role 50 or more, or a site admin or root
    bool canManage = false;     // may delete the post: its author, the forum's creator, or a manager
};

/// The rights of the signed-in uid (none: signed out) over a post.
[[nodiscard]] PostRights postRights(const std::optional<QString> &myUid, const QString &postAuthorUid,
                                    const QString &forumCreatorUid, qint64 myForumRole, bool siteAdmin);
/// A comment may go by its author or a manager; the forum's creator as such is not asked.
[[nodiscard]] bool canDeleteComment(const std::optional<QString> &myUid, const QString &commentAuthorUid,
                                    const PostRights &rights);
/// "2024-03-05 09:07" in local time.
[[nodiscard]] QString formatPostTime(qint64 ms);
/// A comment's age at now: "Just now", "<m> min ago", "<h> hr ago", "<d> d ago", and past six
/// days its date (formatPostTime).
[[nodiscard]] QString relativeTime(qint64 thenMs, qint64 nowMs);
/// What Copy and E-mail hand on: title, content and the signature line.
[[nodiscard]] QString postShareText(const QString &title, const QString &content);
/// Whether a text holds a sticker code ":<prefix>+<slug>:".
[[nodiscard]] bool hasStickerCode(const QString &text);

} // namespace forum

/// One comment as its card shows it.
struct ForumCommentRow {
    ForumComment comment;
    std::optional<UserProfile> author;
    bool canDelete = false;
    bool deleting = false;
    QString timeText;
    bool operator==(const ForumCommentRow &) const = default;
};

class ForumCommentModel : public RecordListModel<ForumCommentRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the post page")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        AuthorUidRole,
        AuthorNameRole,
        AuthorAvatarRole,
        ContentRole,
        TimeRole,
        CanDeleteRole,
        DeletingRole
    };
    explicit ForumCommentModel(QObject *parent = nullptr);
};

/// The page of one post: the post, its comments, the comment box with its draft, and the post's
/// and comments' actions by the signed-in user's rights. Shown alone or inside the split view.
class ForumPostDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString forumId READ forumId WRITE setForumId NOTIFY idsChanged)
    Q_PROPERTY(QString postId READ postId WRITE setPostId NOTIFY idsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasPost READ hasPost NOTIFY changed)
    Q_PROPERTY(QVariantMap post READ postMap NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString authorName READ authorName NOTIFY changed)
    Q_PROPERTY(QString authorAvatar READ authorAvatar NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *comments READ commentModel CONSTANT)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY changed)
    Q_PROPERTY(QString commentCountText READ commentCountText NOTIFY changed)
    Q_PROPERTY(bool sendingComment READ sendingComment NOTIFY changed)
    Q_PROPERTY(bool deletingPost READ deletingPost NOTIFY changed)
    Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates NOTIFY mentionCandidatesChanged)
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY markdownEnabledChanged)
    Q_PROPERTY(QString myAvatar READ myAvatar CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    static constexpr int kDraftDelayMs = 400;

    explicit ForumPostDetailState(QObject *parent = nullptr);
    ~ForumPostDetailState() override;

    [[nodiscard]] QString forumId() const { return m_forumId; }
    void setForumId(const QString &id);
    [[nodiscard]] QString postId() const { return m_postId; }
    void setPostId(const QString &id);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool hasPost() const { return m_post.has_value(); }
    [[nodiscard]] const std::optional<ForumPost> &post() const { return m_post; }
    [[nodiscard]] QVariantMap postMap() const;
    [[nodiscard]] QString pageTitle() const;
    [[nodiscard]] QString authorName() const;
    [[nodiscard]] QString authorAvatar() const;
    [[nodiscard]] bool canManage() const { return m_rights.canManage; }
    [[nodiscard]] ListModelBase *commentModel() { return &m_comments; }
    [[nodiscard]] const QList<ForumCommentRow> &comments() const { return m_comments.rows(); }
    [[nodiscard]] int commentCount() const { return int(m_comments.rowCount()); }
    [[nodiscard]] QString commentCountText() const;
    [[nodiscard]] bool sendingComment() const { return m_sendingComment; }
    [[nodiscard]] bool deletingPost() const { return m_deletingPost; }
    [[nodiscard]] QString commentText() const { return m_commentText; }
    void setCommentText(const QString &text);
    [[nodiscard]] QVariantList mentionCandidates() const { return m_mentionCandidates; }
    [[nodiscard]] bool markdownEnabled() const { return m_markdownEnabled; }
    [[nodiscard]] QString myAvatar() const { return m_myAvatar; }
    [[nodiscard]] QVariantMap texts() const;

    /// The page stands: loads, candidates and the comment draft.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void submitComment();
    /// The extra of the editor route for "Expand editor".
    [[nodiscard]] QVariantMap editorExtra() const;
    /// "Expand editor": the full-screen editor in comment mode with the box's text.
    Q_INVOKABLE void openEditor(pm::router::AppRouter *router) const;
    Q_INVOKABLE void confirmDeleteComment(const QString &commentId);
    Q_INVOKABLE void confirmDeletePost();
    Q_INVOKABLE void copyPost();
    /// The mail client with the post's text (and its title as the subject, when it has one).
    Q_INVOKABLE void emailPost();
    /// "<forumId>:<postId>", the report's target.
    Q_INVOKABLE QString reportTarget() const { return m_forumId + QLatin1Char(':') + m_postId; }
    Q_INVOKABLE bool showsStickers(const QString &text) const { return forum::hasStickerCode(text); }
    [[nodiscard]] QUrl mailtoUrl() const;

    // The steps behind the buttons, for the tests.
    QCoro::Task<void> loadData();
    QCoro::Task<void> sendComment();
    QCoro::Task<void> deleteComment(QString commentId, bool confirmed);
    QCoro::Task<void> deletePost(bool confirmed);
    QCoro::Task<void> restoreCommentDraft();

signals:
    void idsChanged();
    void changed();
    void commentTextChanged();
    /// The state replaced the box's text (a restored draft, a sent comment, the editor's mirror).
    void commentTextReplaced();
    void mentionCandidatesChanged();
    void markdownEnabledChanged();
    void textsChanged();
    /// The post is gone: leave the page as the back button does.
    void leaveRequested();

private:
    void idsUpdated();
    void replaceCommentText(const QString &text);
    QCoro::Task<void> saveCommentDraft();
    [[nodiscard]] QString draftId() const { return m_forumId + QLatin1Char('/') + m_postId; }
    void setCommentDeleting(const QString &id, bool on);

    QString m_forumId;
    QString m_postId;
    bool m_started = false;
    bool m_loading = true;
    std::optional<ForumPost> m_post;
    std::optional<UserProfile> m_author;
    std::optional<Forum> m_forum;
    forum::PostRights m_rights;
    ForumCommentModel m_comments;
    bool m_sendingComment = false;
    bool m_deletingPost = false;
    QSet<QString> m_deletingComments;
    QString m_commentText;
    QVariantList m_mentionCandidates;
    bool m_markdownEnabled = true;
    QString m_myAvatar;
    Timer *m_draftTimer;
};

} // namespace pm
