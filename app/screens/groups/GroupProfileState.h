// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PendingAnswer.h"
#include "core/RecordListModel.h"
#include "models/ChatMessage.h"
#include "models/GroupRecords.h"
#include "services/realtime/ChatDataListeners.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// A member tile of the profile: name ("U<uid>" when it has none), role label, avatar.
struct GroupProfileMemberTile {
    qint64 uid = 0;
    QString name;
    QString roleLabel;
    QString avatarUrl;
    bool operator==(const GroupProfileMemberTile &) const = default;
};

// The view reaches this model as a ListModelBase pointer through members(), so it sees a tile only
// through the four roles below; a new tile field needs a role as well before QML can show it.
class GroupProfileMembers : public RecordListModel<GroupProfileMemberTile> {
public:
    // Qt keeps the role numbers below Qt::UserRole for its own use, so custom roles start one
    // above it. Insert a new role without giving two of them the same value.
    enum Role { UidRole = Qt::UserRole + 1, NameRole, RoleLabelRole, AvatarRole };
    explicit GroupProfileMembers(QObject *parent = nullptr);
};

/// One preview message: its sender label (empty: none) and its body.
struct GroupPreviewRow {
    // Not among the roles of GroupPreviewRows, so a delegate cannot read it; it still takes part
    // in operator==, which makes two rows with the same sender and body but different keys
    // unequal.
    QString key;
    QString sender;
    QString body;
    bool operator==(const GroupPreviewRow &) const = default;
};

class GroupPreviewRows : public RecordListModel<GroupPreviewRow> {
public:
    enum Role { SenderRole = Qt::UserRole + 1, BodyRole };
    explicit GroupPreviewRows(QObject *parent = nullptr);
};

/// "/group/:gid": one group as anybody sees it, with joining for non-members and the public
/// message preview.
class GroupProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QVariantMap args READ args WRITE setArgs NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    /// The route named no group (no gid, or one that is no whole number above 0): nothing loads.
    Q_PROPERTY(bool invalidGroup READ invalidGroup NOTIFY changed)
    Q_PROPERTY(QString gidText READ gidText NOTIFY changed)
    Q_PROPERTY(QString groupName READ groupName NOTIFY changed)
    Q_PROPERTY(QString ownerLine READ ownerLine NOTIFY changed)
    Q_PROPERTY(QString introduction READ introduction NOTIFY changed)
    Q_PROPERTY(QString joinHint READ joinHint NOTIFY changed)
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY changed)
    Q_PROPERTY(QString reviewText READ reviewText NOTIFY changed)
    Q_PROPERTY(bool isMember READ isMember NOTIFY changed)
    Q_PROPERTY(QString actionKind READ actionKind NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool showMembers READ showMembers NOTIFY changed)
    Q_PROPERTY(bool showPreview READ showPreview NOTIFY changed)
    Q_PROPERTY(bool previewLoaded READ previewLoaded NOTIFY changed)
    Q_PROPERTY(bool messagesLoading READ messagesLoading NOTIFY changed)
    Q_PROPERTY(bool hasMoreMessages READ hasMoreMessages NOTIFY changed)
    Q_PROPERTY(bool markdownIntroduction READ markdownIntroduction NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *members READ members CONSTANT)
    Q_PROPERTY(pm::ListModelBase *preview READ preview CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit GroupProfileState(QObject *parent = nullptr);
    ~GroupProfileState() override;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    // The router is held by QPointer, not owned: it turns null when the router is destroyed
    // elsewhere, so code that uses it has to check it at the time of use.
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QVariantMap args() const { return m_args; }
    /// The route's {gid, initialData, groupName}: the first one starts the load, another gid
    /// loads that group in place of the one shown.
    void setArgs(const QVariantMap &args);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool invalidGroup() const { return m_invalid; }
    [[nodiscard]] QString gidText() const { return m_gidText; }
    // No Q_PROPERTY stands behind this getter, nor behind requireReview, requestPending, joining,
    // oldestMid or previewMessages, so QML bindings cannot read them; they serve C++ callers.
    [[nodiscard]] qint64 numericGid() const { return m_gid; }
    [[nodiscard]] QString groupName() const { return m_groupName; }
    // The '@' is added here and m_ownerName holds the bare name: "ann" reads as "@ann". Storing a
    // name that already has the sign would double it.
    [[nodiscard]] QString ownerLine() const { return u'@' + m_ownerName; }
    [[nodiscard]] QString introduction() const { return m_introduction; }
    [[nodiscard]] QString joinHint() const { return m_joinHint; }
    [[nodiscard]] QString memberCountText() const
    {
        // An unknown count gives an empty text and a known count of zero gives "0", so the view
        // can tell the two apart.
        return m_memberCount ? QString::number(*m_memberCount) : QString();
    }
    [[nodiscard]] QString reviewText() const;
    // Three answers are possible: review needed, not needed, or not known. Test has_value() before
    // reading it as a yes or no, since an empty optional is not the same as false.
    [[nodiscard]] std::optional<bool> requireReview() const { return m_requireReview; }
    [[nodiscard]] bool isMember() const { return m_isMember; }
    [[nodiscard]] bool requestPending() const { return m_requestPending; }
    [[nodiscard]] bool joining() const { return m_joining; }
    /// "send", "pending", "inviteOnly", "joining" or "join".
    [[nodiscard]] QString actionKind() const;
    [[nodiscard]] QString actionLabel() const;
    // Tests the member records in m_members, not the tiles in m_memberTiles, so the two have to be
    // updated together before changed() is emitted; otherwise the section could appear without
    // tiles.
    [[nodiscard]] bool showMembers() const { return !m_isMember && !m_members.isEmpty(); }
    // Depends only on membership and the public flag, not on messages having arrived. The section
    // can therefore show before its first page is there, and previewLoaded tells that state from
    // an empty preview.
    [[nodiscard]] bool showPreview() const { return !m_isMember && m_publicMessages; }
    // A loaded page without messages still counts as loaded, because the optional then holds an
    // empty list. Only a reset optional means that no page has been taken in.
    [[nodiscard]] bool previewLoaded() const { return m_previewMessages.has_value(); }
    [[nodiscard]] bool messagesLoading() const { return m_messagesLoading; }
    [[nodiscard]] bool hasMoreMessages() const { return m_hasMoreMessages; }
    [[nodiscard]] std::optional<qint64> oldestMid() const { return m_oldestMid; }
    // Returns a reference into this object, so a caller must not keep it across a co_await or a
    // return to the event loop, where the messages may be replaced or the object destroyed.
    [[nodiscard]] const std::optional<ChatMessageList> &previewMessages() const { return m_previewMessages; }
    [[nodiscard]] bool markdownIntroduction() const;
    [[nodiscard]] QString avatarUrl() const { return m_avatarUrl; }
    // Points at a member of this object, which keeps ownership: the address stays the same for the
    // object's whole life, which is what CONSTANT promises to QML. Changes of content are reported
    // by the model itself, not by changed().
    [[nodiscard]] ListModelBase *members() { return &m_memberTiles; }
    [[nodiscard]] ListModelBase *preview() { return &m_previewRows; }
    [[nodiscard]] QVariantMap texts() const;
    /// The sender label of a preview message.
    [[nodiscard]] QString senderName(const ChatMessage &message) const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void loadOlderPreview();
    Q_INVOKABLE void joinGroup();
    Q_INVOKABLE void copyGroupId();
    /// The action button: the chat of a member, else the join flow.
    Q_INVOKABLE void act();
    Q_INVOKABLE void close();
    // The dialog opened by textRequested has two ways back, this one and cancelText(), so a
    // confirmed empty text stays distinct from a dismissed dialog.
    Q_INVOKABLE void answerText(const QString &text);
    Q_INVOKABLE void cancelText();

    // The run methods return a task, so C++ callers can await the end of the work; QML uses the
    // void invokables above, which give it nothing to wait for.
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runLoadPreview();
    QCoro::Task<void> runLoadOlderPreview();
    QCoro::Task<void> runJoinGroup();

signals:
    // Shared by all the properties that are neither CONSTANT nor texts, so one emission makes QML
    // read all of them again. Set every field that belongs to a change first and emit once, or
    // bindings see a half-updated group.
    void changed();
    void textsChanged();
    /// The view opens its text dialog with {title, hint, confirmLabel, maxLines, allowEmpty}.
    void textRequested(const QVariantMap &prompt);

private:
    void applyPage(const ChatMessageList &page, bool older);
    void resetGroup();
    void ensureUserProfiles();
    void rebuildRows();

    QPointer<router::AppRouter> m_router;
    QVariantMap m_args;
    bool m_argsSet = false;
    bool m_invalid = false;
    quint64 m_generation = 0;
    QString m_gidText;
    // 0 stands for no group, which cannot clash with a real id because only whole numbers above 0
    // are accepted from the route.
    qint64 m_gid = 0;
    // Starts as true, so a view created before its arguments are set shows the loading state, not
    // an empty group.
    bool m_loading = true;
    bool m_loadFailed = false;
    QString m_groupName;
    QString m_ownerName;
    std::optional<qint64> m_ownerUid;
    QString m_introduction;
    QString m_joinHint;
    std::optional<qint64> m_memberCount;
    std::optional<bool> m_requireReview;
    bool m_isMember = false;
    bool m_joining = false;
    bool m_requestPending = false;
    bool m_allowDirectJoin = false;
    bool m_publicMessages = false;
    QList<GroupMember> m_members;
    std::optional<ChatMessageList> m_previewMessages;
    bool m_messagesLoading = false;
    std::optional<qint64> m_oldestMid;
    bool m_hasMoreMessages = false;
    QString m_avatarUrl;
    std::optional<QString> m_baseUrl;
    std::optional<qint64> m_uid;
    std::optional<QString> m_password;
    ListenerId m_listener = 0;
    // The models are held by value and need no deletion. Members are destroyed in reverse order,
    // so m_textAnswer below goes before both models.
    GroupProfileMembers m_memberTiles;
    GroupPreviewRows m_previewRows;
    groups::PendingAnswer<QString> m_textAnswer;
};

} // namespace pm
