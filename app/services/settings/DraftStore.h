// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/FileAttachmentInfo.h"
#include "services/api/session/SessionScoped.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// One stored forum draft, as the forum drafts page lists it.
struct SavedDraft {
    QString kind; // the draft's scope
    QString key;  // the draft's id
    QJsonObject meta;
    std::optional<qint64> updatedAt; // ms since the epoch; none when the draft has no time entry

    /// "title" when it is text, trimmed; else empty.
    [[nodiscard]] QString title() const;
    /// "content" when it is text, trimmed; else empty.
    [[nodiscard]] QString content() const;
    /// The maps of an "attachments" list read as file descriptions; none when it is no list.
    [[nodiscard]] QList<FileAttachmentInfo> attachments() const;

    friend bool operator==(const SavedDraft &, const SavedDraft &) = default;
};

/// Unsent input that outlives its screen and the program: the chat composer's text per room and
/// the forum editors' fields, kept in the preferences store under keys of the signed-in account
/// and server, so another account or server never sees them. Also the chat screen's per-account
/// acknowledgement of a group's enter hint, under the same key scheme.
///
/// Holds nothing but the account of the attached session (the session wiring attaches it; until
/// then, and after a sign-out, every operation does nothing); everything else is in the preferences.
/// Writes the store refuses throw, so they reach the caller (which usually runs them detached).
///
///   co_await DraftStore::instance().saveDraft(DraftStore::kChatScope, roomKey, {{"text", text}});
///   const std::optional<QJsonObject> draft = co_await DraftStore::instance().loadDraft(DraftStore::kChatScope,
///   roomKey);
class DraftStore : public Service<DraftStore>, public SessionScoped {
    friend class Service<DraftStore>;
    DraftStore() = default;

public:
    static inline const QString kChatScope = QStringLiteral("chat");
    static inline const QString kForumPostScope = QStringLiteral("forum_post");
    static inline const QString kForumCommentScope = QStringLiteral("forum_comment");
    static inline const QString kForumCreateScope = QStringLiteral("forum_create");
    static inline const QString kChatFamily = QStringLiteral("chat");
    static inline const QString kForumFamily = QStringLiteral("forum");

    [[nodiscard]] QString name() const override { return QStringLiteral("DraftStore"); }
    void attach(const SessionContext &context) override;
    void detach() override;

    /// The account part of every key: base64url, padding kept, of the UTF-8 of "<baseUrl>:<uid>".
    [[nodiscard]] static QString accountText(const QString &baseUrl, qint64 uid);
    /// "pellmar_" + kind + "_" + account + "_" + scope + "_" + the id's code; none without a session.
    [[nodiscard]] std::optional<QString> keyFor(const QString &kind, const QString &scope, const QString &id) const;
    /// Whether drafts of the scope are kept: saveChatDrafts for the chat, saveForumDrafts for the rest.
    [[nodiscard]] static bool isEnabled(const QString &scope);
    /// "chat" for the chat scope, "forum" for every other.
    [[nodiscard]] static QString familyOf(const QString &scope);

    /// Stores the values with the time of the save; values without content remove the draft.
    /// Does nothing while the scope is switched off (an older draft stays).
    QCoro::Task<void> saveDraft(QString scope, QString id, QJsonObject values);
    /// None when the scope is switched off, nothing is stored, or what is stored is no JSON object.
    QCoro::Task<std::optional<QJsonObject>> loadDraft(QString scope, QString id);
    /// Removes the draft and its time whatever the settings say.
    QCoro::Task<void> deleteDraft(QString scope, QString id);
    /// Removes the account's drafts of one family ("chat" or "forum").
    QCoro::Task<void> clear(QString family);
    /// The account's forum drafts, dated ones newest first, then undated ones by id. Their kind
    /// and key address the same entry through loadDraft and deleteDraft.
    QCoro::Task<QList<SavedDraft>> listForumDrafts();

    /// True when the stored acknowledgement of the group's enter hint is this very hint text.
    QCoro::Task<bool> isEnterHintAcked(qint64 gid, QString hint);
    /// Stores the hint text as acknowledged; a later, changed hint is shown again.
    QCoro::Task<void> ackEnterHint(qint64 gid, QString hint);

    /// The id an id code stands for; the code itself when it is no base64url of UTF-8.
    [[nodiscard]] static QString decodeId(const QString &code);
    /// A text or collection that is not empty, or any other value that is not null.
    [[nodiscard]] static bool hasContent(const QJsonValue &value);
    /// The list order: dated before undated, newer first, undated by key.
    [[nodiscard]] static bool compareSaved(const SavedDraft &a, const SavedDraft &b);

private:
    [[nodiscard]] std::optional<QString> draftPrefix() const;
    /// The scope and id of a draft key's remainder after the account prefix, when it has them.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> splitScopeAndId(const QString &rest);

    std::optional<QString> m_account;
};

} // namespace pm
