// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"
#include "services/forums/ForumSigner.h"
#include "views/forum/ForumPostCardState.h"

#include "shell/router/AppRouter.h"
#include <QHash>
#include <QMap>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

struct ForumChange;

/// Where a forum page's data and answers come from; the defaults are the live services.
struct ForumDetailPorts {
    std::function<QCoro::Task<QString>()> baseUrl;
    std::function<std::optional<ForumSigner>()> signer;
    /// The signed-in profile is a site administrator's.
    std::function<bool()> siteAdmin;
    /// A uid and the signed-in profile are there (the new-post controls).
    std::function<bool()> canPost;
    /// The forum list; throws when it cannot be had.
    std::function<QCoro::Task<QList<Forum>>(QString base)> forumList;
    std::function<QCoro::Task<ForumPostPage>(QString base, qint64 fid, qint64 limit, std::optional<qint64> before)>
        postList;
    std::function<QCoro::Task<std::optional<ForumPost>>(QString base, qint64 fid, qint64 pid)> post;
    std::function<QCoro::Task<QList<ForumMembership>>(qint64 uid, QString password)> memberships;
    std::function<QCoro::Task<QList<ForumMember>>(qint64 uid, QString password, qint64 fid)> members;
    std::function<QCoro::Task<QMap<qint64, std::optional<UserProfile>>>(QString base, QList<qint64> uids)> profiles;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid)> join;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, qint64 pid)> pin;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, qint64 pid)> removePost;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid, QString name, QString introduction)> edit;
    /// The delete alert: true when "Delete Post" was chosen.
    std::function<QCoro::Task<bool>()> confirmDelete;
    std::function<void(QString text)> snackbar;
    /// The split layout is in use for a window width.
    std::function<bool(double width)> splitLayout;

    [[nodiscard]] static ForumDetailPorts live();
};

/// Which posts a filter pair lets through, in the order given; pinned posts are never filtered.
[[nodiscard]] QList<ForumPost> filterForumPosts(const QList<ForumPost> &posts, int attachments, int mine,
                                                const std::optional<qint64> &signedInUid);
/// The amount a refresh asks for: what is loaded, between 30 and 100.
[[nodiscard]] qint64 forumRefreshLimit(qsizetype posts, qsizetype pinned);

/// The state behind ForumDetailScreen: one forum, its members and my membership, the pinned posts
/// and the paged post list with its two filters. It reloads after the changes made from it and
/// refreshes its first posts 300 ms after the last change notice. Every answer that arrives for
/// another forum than the one shown, or after the state is gone, is dropped.
class ForumDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString forumId READ forumId WRITE setForumId NOTIFY forumIdChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(QString selectedPostId READ selectedPostId WRITE setSelectedPostId NOTIFY selectedPostIdChanged)
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    /// The window's width, for the split layout's choice of go or push.
    Q_PROPERTY(double windowWidth MEMBER m_windowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool forumLoaded READ forumLoaded NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap forum READ forumMap NOTIFY stateChanged)
    Q_PROPERTY(bool joined READ joined NOTIFY stateChanged)
    Q_PROPERTY(int myRole READ myRole NOTIFY stateChanged)
    Q_PROPERTY(bool adminTools READ adminTools NOTIFY stateChanged)
    Q_PROPERTY(bool canPost READ canPost NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY stateChanged)
    Q_PROPERTY(bool showBackToBottom READ showBackToBottom NOTIFY stateChanged)
    Q_PROPERTY(int postCount READ postCount NOTIFY stateChanged)
    Q_PROPERTY(int pinnedCount READ pinnedCount NOTIFY stateChanged)
    Q_PROPERTY(bool filtersEnabled READ filtersEnabled NOTIFY stateChanged)
    Q_PROPERTY(int attachmentFilter READ attachmentFilter WRITE setAttachmentFilter NOTIFY stateChanged)
    Q_PROPERTY(int mineFilter READ mineFilter WRITE setMineFilter NOTIFY stateChanged)
    Q_PROPERTY(int pinnedIndex READ pinnedIndex WRITE setPinnedIndex NOTIFY stateChanged)
    Q_PROPERTY(pm::ListModelBase *posts READ postsModel CONSTANT)
    Q_PROPERTY(pm::ListModelBase *pinnedPosts READ pinnedModel CONSTANT)
    Q_PROPERTY(pm::ForumProfileMap *profiles READ profiles CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    /// "enableMarkdownRendering": the cards draw their previews as markdown.
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY markdownEnabledChanged)
public:
    static constexpr qint64 kPageSize = 30;
    static constexpr qint64 kRefreshDelayMs = 300;
    static constexpr qint64 kPrefetchWaitMs = 900;
    static constexpr double kNearEndPx = 100;

    /// With the live ports, or those a benchmark or test set for every page made from QML.
    explicit ForumDetailState(QObject *parent = nullptr);
    explicit ForumDetailState(ForumDetailPorts ports, QObject *parent = nullptr);
    static void setDefaultPortsForTests(std::optional<ForumDetailPorts> ports);
    ~ForumDetailState() override;

    [[nodiscard]] QString forumId() const { return m_forumId; }
    void setForumId(const QString &id);
    [[nodiscard]] bool embedded() const { return m_embedded; }
    void setEmbedded(bool on);
    [[nodiscard]] QString selectedPostId() const { return m_selectedPostId; }
    void setSelectedPostId(const QString &id);
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool forumLoaded() const { return m_forum.has_value(); }
    [[nodiscard]] bool markdownEnabled() const { return m_markdownEnabled; }
    [[nodiscard]] const std::optional<Forum> &forum() const { return m_forum; }
    [[nodiscard]] QVariantMap forumMap() const;
    [[nodiscard]] bool joined() const { return m_joined; }
    [[nodiscard]] int myRole() const { return m_myMember ? int(m_myMember->role) : 0; }
    [[nodiscard]] bool adminTools() const { return myRole() >= kForumAdminRole; }
    [[nodiscard]] bool canPost() const { return m_ports.canPost(); }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] std::optional<qint64> nextBeforePid() const { return m_nextBeforePid; }
    [[nodiscard]] bool loadingMore() const { return m_loadingMore; }
    [[nodiscard]] bool loadMoreFailed() const { return m_loadMoreFailed; }
    [[nodiscard]] bool showBackToBottom() const { return m_showBackToBottom; }
    [[nodiscard]] int postCount() const { return int(m_posts.size()); }
    [[nodiscard]] int pinnedCount() const { return int(m_pinned.size()); }
    [[nodiscard]] bool filtersEnabled() const { return m_posts.size() >= 5; }
    [[nodiscard]] int attachmentFilter() const { return m_attachmentFilter; }
    void setAttachmentFilter(int value);
    [[nodiscard]] int mineFilter() const { return m_mineFilter; }
    void setMineFilter(int value);
    [[nodiscard]] int pinnedIndex() const { return m_pinnedIndex; }
    void setPinnedIndex(int index);
    [[nodiscard]] const QList<ForumPost> &allPosts() const { return m_posts; }
    [[nodiscard]] const QList<ForumPost> &pinned() const { return m_pinned; }
    [[nodiscard]] const QList<ForumMember> &members() const { return m_members; }
    [[nodiscard]] const std::optional<ForumMember> &myMember() const { return m_myMember; }
    [[nodiscard]] ForumPostListModel &postRows() { return m_postModel; }
    [[nodiscard]] ListModelBase *postsModel() { return &m_postModel; }
    [[nodiscard]] ListModelBase *pinnedModel() { return &m_pinnedModel; }
    [[nodiscard]] ForumProfileMap *profiles() { return &m_profiles; }
    [[nodiscard]] QVariantMap texts() const;
    /// The refresh timer is waiting.
    [[nodiscard]] bool refreshPending() const { return m_refreshTimer.isActive(); }

    /// The full load; silent (no loading display) when showLoading is false.
    Q_INVOKABLE void reload(bool showLoading = true);
    QCoro::Task<void> loadData(bool showLoading = true);
    QCoro::Task<void> refreshPosts();
    QCoro::Task<void> loadMorePosts();
    Q_INVOKABLE void retryLoadMore();
    Q_INVOKABLE void scheduleRefresh();
    /// The list moved: offset and the largest offset it can take.
    Q_INVOKABLE void scrolled(double offset, double maxOffset);
    /// Whether the signed-in user may delete a post by that author.
    [[nodiscard]] bool canManage(const QString &authorUid) const;
    /// The same for a loaded post, by its id.
    Q_INVOKABLE bool canManagePost(const QString &postId) const;
    Q_INVOKABLE void openPost(const QString &postId);
    Q_INVOKABLE void openNewPost();
    Q_INVOKABLE void back();
    Q_INVOKABLE void join();
    QCoro::Task<void> joinNow();
    Q_INVOKABLE void deletePost(const QString &postId);
    QCoro::Task<void> deletePostNow(QString postId);
    /// The pin picker's rows (pinned first, then every loaded post); with none the toast
    /// "No posts yet" and an empty list.
    Q_INVOKABLE QVariantList pinCandidates();
    /// The same for QML, as a plain value (Qt 6.4's compiled bindings cannot read a list's length).
    Q_INVOKABLE QVariant pinRows() { return pinCandidates(); }
    Q_INVOKABLE void pin(const QString &postId);
    QCoro::Task<void> pinNow(QString postId);
    /// The edit dialog's Save: an empty name is refused with the field's text (nothing sent); else
    /// the edit is sent and an empty text answered.
    Q_INVOKABLE QString saveForumEdit(const QString &name, const QString &description);
    QCoro::Task<void> editNow(QString name, QString description);
    /// The members as the sheet takes them.
    Q_INVOKABLE QVariantList memberRows() const;
    Q_INVOKABLE QVariantMap myMemberRow() const;

signals:
    void forumIdChanged();
    void embeddedChanged();
    void selectedPostIdChanged();
    void routerChanged();
    void windowWidthChanged();
    void stateChanged();
    void textsChanged();
    void markdownEnabledChanged();
    /// A full load, refresh or page applied its answer.
    void applied();

private:
    void applyFilters();
    void setPage(const ForumPostPage &page, const QList<ForumPost> &extraPinned);
    QCoro::Task<void> prefetchProfiles(QList<ForumPost> posts);
    /// Awaits a change: the toast of its outcome, and a silent reload when it was done.
    QCoro::Task<void> settle(QCoro::Task<bool> change, const char *done, const char *failed);
    [[nodiscard]] std::optional<qint64> signedInUid() const;
    void onForumChange(const ForumChange &change);
    void onLocationChanged();

    ForumDetailPorts m_ports;
    QString m_forumId;
    bool m_embedded = false;
    bool m_markdownEnabled = true;
    QString m_selectedPostId;
    QPointer<router::AppRouter> m_router;
    double m_windowWidth = 0;
    bool m_started = false;
    std::optional<Forum> m_forum;
    std::optional<ForumMember> m_myMember;
    bool m_joined = false;
    QList<ForumMember> m_members;
    QList<ForumPost> m_posts;
    QList<ForumPost> m_pinned;
    QHash<QString, QString> m_authorOfPost; // of m_pinned and m_posts, kept by applyFilters
    int m_attachmentFilter = 0;
    int m_mineFilter = 0;
    bool m_loading = true;
    bool m_failed = false;
    bool m_hasMore = false;
    std::optional<qint64> m_nextBeforePid;
    bool m_loadingMore = false;
    bool m_loadMoreFailed = false;
    bool m_showBackToBottom = false;
    int m_pinnedIndex = 0;
    bool m_awaitingReturn = false;
    ForumPostListModel m_postModel;
    ForumPostListModel m_pinnedModel;
    ForumProfileMap m_profiles;
    Timer m_refreshTimer;
};

} // namespace pm
