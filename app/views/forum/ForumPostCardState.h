// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ForumRecords.h"
#include "models/UserProfile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

Q_DECLARE_METATYPE(pm::ForumPost)

namespace pm {

struct ForumChange;

/// The content as a card shows it: whole up to 200 UTF-16 units; else cut at the last line
/// break at or before 200 when it lies past 100, or at 200, trailing blanks removed and "…" added.
[[nodiscard]] QString forumContentPreview(const QString &content);
/// The trimmed content has more than 200 code points: the card says it was cut.
[[nodiscard]] bool isForumContentTruncated(const QString &content);
/// The content holds a sticker code (":pack+name:").
[[nodiscard]] bool hasStickerCode(const QString &content);

/// The profiles the cards of one forum page share: uid text to the profile, or none when the
/// user could not be had. Cards read it and add to it.
class ForumProfileMap : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;
    [[nodiscard]] bool contains(const QString &uid) const { return m_profiles.contains(uid); }
    [[nodiscard]] std::optional<UserProfile> value(const QString &uid) const { return m_profiles.value(uid); }
    void insert(const QString &uid, std::optional<UserProfile> profile) { m_profiles.insert(uid, std::move(profile)); }

private:
    QHash<QString, std::optional<UserProfile>> m_profiles;
};

/// The posts of a list, newest first as the server sent them; "post" hands a card its record.
class ForumPostListModel : public RecordListModel<ForumPost> {
public:
    enum Role { IdRole = Qt::UserRole + 1, PostRole, TitleRole, PinnedRole, CommentCountRole };
    explicit ForumPostListModel(QObject *parent = nullptr);
};

/// One post card: the author, the date, the preview, the comment count or the latest comment.
/// It completes what the list leaves out (the author's profile and, without a last comment in
/// the list, the post's comments) through the caches all cards share, and loads again when the
/// post changes (ForumChangeNotifier).
class ForumPostCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant post READ postValue WRITE setPostValue NOTIFY postChanged)
    Q_PROPERTY(pm::ForumProfileMap *profiles READ profiles WRITE setProfiles NOTIFY profilesChanged)
    Q_PROPERTY(bool canManage READ canManage WRITE setCanManage NOTIFY canManageChanged)
    // Each value tells its own change, and only when it changed: a list row reused for another
    // post then redoes the bindings (and text layouts) of what differs, not of the whole card.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool hasTitle READ hasTitle NOTIFY titleChanged)
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY contentChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY contentChanged)
    Q_PROPERTY(bool hasSticker READ hasSticker NOTIFY contentChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextChanged)
    /// The post's files in its order, as the attachments panel takes them.
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY attachmentsChanged)
    Q_PROPERTY(QString authorName READ authorName NOTIFY authorChanged)
    Q_PROPERTY(QString authorAvatar READ authorAvatar NOTIFY authorChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int commentCount READ commentCount NOTIFY commentCountChanged)
    Q_PROPERTY(bool hasLastComment READ hasLastComment NOTIFY lastCommentChanged)
    Q_PROPERTY(QString lastCommentContent READ lastCommentContent NOTIFY lastCommentChanged)
    Q_PROPERTY(QString lastCommentAuthorName READ lastCommentAuthorName NOTIFY lastCommentAuthorChanged)
    Q_PROPERTY(QString lastCommentAuthorAvatar READ lastCommentAuthorAvatar NOTIFY lastCommentAuthorChanged)
    Q_PROPERTY(QString commentsText READ commentsText NOTIFY commentCountChanged)
    Q_PROPERTY(QVariantList menuItems READ menuItems NOTIFY canManageChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit ForumPostCardState(QObject *parent = nullptr);
    ~ForumPostCardState() override;

    [[nodiscard]] const ForumPost &post() const { return m_post; }
    void setPost(const ForumPost &post);
    [[nodiscard]] QVariant postValue() const { return QVariant::fromValue(m_post); }
    void setPostValue(const QVariant &value);
    [[nodiscard]] ForumProfileMap *profiles() const { return m_profiles; }
    void setProfiles(ForumProfileMap *profiles);
    [[nodiscard]] bool canManage() const { return m_canManage; }
    void setCanManage(bool on);

    [[nodiscard]] QString title() const { return m_post.title; }
    [[nodiscard]] bool hasTitle() const { return !m_post.title.isEmpty(); }
    [[nodiscard]] QString content() const { return m_post.content; }
    [[nodiscard]] QString preview() const { return forumContentPreview(m_post.content); }
    [[nodiscard]] bool truncated() const { return isForumContentTruncated(m_post.content); }
    [[nodiscard]] bool hasSticker() const { return hasStickerCode(m_post.content); }
    [[nodiscard]] bool pinned() const { return m_post.isPinned; }
    [[nodiscard]] QString dateText() const { return m_dateText; }
    [[nodiscard]] QVariantList attachments() const { return m_attachments; }
    [[nodiscard]] QString authorName() const;
    [[nodiscard]] QString authorAvatar() const;
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] int commentCount() const { return int(m_commentCount); }
    [[nodiscard]] bool hasLastComment() const { return m_lastCommentContent && !m_lastCommentContent->isEmpty(); }
    [[nodiscard]] QString lastCommentContent() const { return m_lastCommentContent.value_or(QString()); }
    [[nodiscard]] QString lastCommentAuthorName() const;
    [[nodiscard]] QString lastCommentAuthorAvatar() const;
    [[nodiscard]] QString commentsText() const;
    /// {action, text, icon}: "copy", "report" and, for a manager, "delete".
    [[nodiscard]] QVariantList menuItems() const;
    [[nodiscard]] QVariantMap texts() const;
    /// The loads this card ran to their end (tests wait on it).
    [[nodiscard]] int loadsFinished() const { return m_loadsFinished; }

    /// "copy" puts the content on the clipboard; "report" and "delete" ask the page.
    Q_INVOKABLE void activate(const QString &action);

signals:
    void postChanged();
    void profilesChanged();
    void canManageChanged();
    void titleChanged();
    void contentChanged();
    void pinnedChanged();
    void dateTextChanged();
    void attachmentsChanged();
    void authorChanged();
    void loadedChanged();
    void commentCountChanged();
    void lastCommentChanged();
    void lastCommentAuthorChanged();
    /// The load state was told: after the start of a load that waits, and after each load.
    void stateChanged();
    void textsChanged();
    void deleteRequested();
    /// The ticket dialog's target: "<forumId>:<postId>", type "post".
    void reportRequested(const QString &targetId, const QString &targetType);

private:
    /// What the view was last told of the load state.
    struct Told {
        QString authorName;
        QString authorAvatar;
        bool loaded = false;
        qint64 commentCount = -1;
        std::optional<QString> lastCommentContent;
        QString lastCommentAuthorName;
        QString lastCommentAuthorAvatar;
    };
    [[nodiscard]] Told current() const;
    /// Tells the values that differ from what was told last, then stateChanged.
    void tell();
    void reload();
    void onForumChange(const ForumChange &change);
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<std::optional<UserProfile>> profileOf(QString uid);

    ForumPost m_post;
    bool m_hasPost = false;
    QString m_dateText;
    QVariantList m_attachments;
    Told m_told;
    QPointer<ForumProfileMap> m_profiles;
    bool m_canManage = false;

    std::optional<UserProfile> m_author;
    qint64 m_commentCount = 0;
    std::optional<QString> m_lastCommentUid;
    std::optional<QString> m_lastCommentContent;
    std::optional<UserProfile> m_lastCommentAuthor;
    bool m_loaded = false;
    quint64 m_generation = 0;
    int m_loadsFinished = 0;
};

} // namespace pm
