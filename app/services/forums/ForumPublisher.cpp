// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPublisher.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/api/ForumsApi.h"
#include "services/forums/ForumChangeNotifier.h"
#include "services/forums/ForumSigner.h"
#include "services/l10n/L10n.h"
#include "services/settings/DraftStore.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QPointer>

namespace pm {

namespace {

// Sends a forum post or comment in the background and keeps its draft in step with the outcome.
// publish() checks the signer and ids, records the draft's address in m_running, emits started and
// detaches run(). run() waits for the server, then deletes the draft on success or stores the sent
// values again on failure. Only after that does it clear the address, notify the lists and emit
// notice and finished, so isPublishing() stays true through the draft update.
const LocalizedText kTexts[] = {
    {"postPublished", "Post published successfully", "帖子发布成功", "帖子已發"},
    {"commentPosted", "Comment posted successfully", "评论发布成功", "評論已發"},
    {"publishFailed", "Failed to publish post", "发布帖子失败", "發帖未成"},
};

QString runningKey(const ForumDraftAddress &at) { return at.scope + QLatin1Char('\n') + at.id; }

} // namespace

std::optional<qint64> parseForumId(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The scan is stricter than toLongLong, which also takes surrounding spaces and a plus sign.
    // "-12" passes, while "+5", " 5", a lone "-" and digits of other scripts give none.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == u'-' && text.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone don't prove the range: "9223372036854775808" passes the scan but is one above
    // the qint64 maximum, so it gives none.
    if (!ok)
        return std::nullopt;
    return value;
}

ForumDraftAddress ForumDraftAddress::of(const QString &forumId, bool isComment, const QString &postId)
{
    // A comment on post 12 in forum 7 gets the id "7/12", a new post there just "7"; the scopes
    // differ too.
    if (isComment)
        return {DraftStore::kForumCommentScope, forumId + QLatin1Char('/') + postId};
    return {DraftStore::kForumPostScope, forumId};
}

QJsonObject forumDraftMap(const QString &title, const QString &content, const QList<FileAttachmentInfo> &attachments)
{
    QJsonArray files;
    for (const FileAttachmentInfo &file : attachments) {
        QJsonObject map{{QStringLiteral("hash"), file.fileHash}, {QStringLiteral("file_name"), file.fileName}};
        // Size and type are optional; an unknown one leaves its key out rather than storing a
        // null.
        if (file.fileSize)
            map.insert(QStringLiteral("size"), *file.fileSize);
        if (file.mimeType)
            map.insert(QStringLiteral("mime_type"), *file.mimeType);
        files.append(map);
    }
    return QJsonObject{
        {QStringLiteral("title"), title}, {QStringLiteral("content"), content}, {QStringLiteral("attachments"), files}};
}

ForumPublisher *ForumPublisher::create(QQmlEngine *, QJSEngine *)
{
    ForumPublisher *publisher = &instance();
    QJSEngine::setObjectOwnership(publisher, QJSEngine::CppOwnership);
    return publisher;
}

bool ForumPublisher::publish(ForumPublication publication)
{
    const std::optional<ForumSigner> signer = currentForumSigner();
    const std::optional<qint64> fid = parseForumId(publication.forumId);
    // A post has no parent id, so it gets 0 to pass the check below; run() uses pid for comments
    // only.
    const std::optional<qint64> pid = publication.isComment ? parseForumId(publication.postId)
                                                            : std::optional<qint64>(0);
    if (!signer || !fid || !pid)
        return false;
    // sendComment takes no attachments, so they are dropped here and a failed comment is not saved
    // as a draft with files.
    if (publication.isComment)
        publication.attachments.clear();
    const ForumDraftAddress at = ForumDraftAddress::of(publication.forumId, publication.isComment, publication.postId);
    // Inserted before started is emitted, so a slot that calls isPublishing() already gets true.
    m_running.insert(runningKey(at));
    emit started(at.scope, at.id);
    runDetached(run(std::move(publication), signer->first, signer->second, *fid, *pid),
                QStringLiteral("ForumPublisher.publish"));
    return true;
}

bool ForumPublisher::isPublishing(const QString &scope, const QString &id) const
{
    return m_running.contains(runningKey({scope, id}));
}

QCoro::Task<void> ForumPublisher::run(ForumPublication publication, qint64 uid, QString password, qint64 fid,
                                      qint64 pid)
{
    // The publisher may be destroyed during either co_await, so self is tested after each one
    // before a member or signal is used.
    QPointer self(this);
    const ForumDraftAddress at = ForumDraftAddress::of(publication.forumId, publication.isComment, publication.postId);
    bool ok = false;
    try {
        if (publication.isComment) {
            ok = co_await api::sendComment(uid, password, fid, pid, publication.content);
        } else {
            QList<QString> hashes;
            for (const FileAttachmentInfo &file : std::as_const(publication.attachments))
                hashes << file.fileHash;
            ok = co_await api::sendPost(uid, password, fid, publication.title, publication.content, hashes);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("_submit post failed"), currentFailureText());
        // An exception and a false reply are treated alike from here on: both save the draft and
        // report publishFailed.
        ok = false;
    }
    if (!self)
        co_return;
    try {
        if (ok) {
            co_await DraftStore::instance().deleteDraft(at.scope, at.id);
        } else {
            co_await DraftStore::instance().saveDraft(
                at.scope, at.id, forumDraftMap(publication.title, publication.content, publication.attachments));
        }
    } catch (...) {
        // A draft store failure is only logged; ok still tells what the server answered, and
        // finished is emitted all the same.
        appLogger().error(QStringLiteral("ForumPublisher: draft update failed"), currentFailureText());
    }
    if (!self)
        co_return;
    // Removed before notice and finished, so their slots see isPublishing() as false for this
    // draft.
    m_running.remove(runningKey(at));
    if (ok) {
        // The early notice of the caller came before the server held it; this one finds it there.
        if (publication.isComment)
            ForumChangeNotifier::instance().notifyChanged(publication.postId);
        else
            ForumChangeNotifier::instance().notifyChanged();
        emit notice(lookupText(
            kTexts, publication.isComment ? QStringLiteral("commentPosted") : QStringLiteral("postPublished")));
    } else {
        emit notice(lookupText(kTexts, QStringLiteral("publishFailed")));
    }
    emit finished(at.scope, at.id, ok);
}

} // namespace pm
