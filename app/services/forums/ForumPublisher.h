// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/FileAttachmentInfo.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// A forum, post or user id as decimal text ("-" and digits only, in range); none otherwise.
[[nodiscard]] std::optional<qint64> parseForumId(const QString &text);

/// Where the editor keeps a text: a post's draft by forum, a comment's by forum and post.
struct ForumDraftAddress {
    QString scope;
    QString id;
    [[nodiscard]] static ForumDraftAddress of(const QString &forumId, bool isComment, const QString &postId);
    bool operator==(const ForumDraftAddress &) const = default;
};

/// The draft map the editor keeps: "title", "content", then "attachments" in list order.
[[nodiscard]] QJsonObject forumDraftMap(const QString &title, const QString &content,
                                        const QList<FileAttachmentInfo> &attachments);

/// One post or comment on its way to the server.
struct ForumPublication {
    QString forumId;
    bool isComment = false;
    QString postId;
    QString title;                         // trimmed
    QString content;                       // trimmed
    QList<FileAttachmentInfo> attachments; // posts only, in the editor's order
};

/// Sends what the editor publishes after the editor has closed: it outlives the page, and touches
/// only the draft store and the change notice when the server answers. On the True reply the
/// draft goes (even when no page is left to do it) and ForumChangeNotifier fires again, so lists
/// reload once the server holds the post; a refusal stores the sent values as the draft again.
/// Users read the outcome through `notice` (the session wiring shows it in the snackbar).
class ForumPublisher : public QObject, public Service<ForumPublisher> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    friend class Service<ForumPublisher>;
    ForumPublisher() = default;

public:
    static ForumPublisher *create(QQmlEngine *, QJSEngine *);

    /// False, sending nothing, when no one is signed in or an id is no decimal integer; else the
    /// request is under way and this answers at once.
    bool publish(ForumPublication publication);
    /// Whether a publish of this draft is still waiting for the server.
    [[nodiscard]] Q_INVOKABLE bool isPublishing(const QString &scope, const QString &id) const;

    /// Relays an editor's text to the page that opened it (the comment box mirrors it).
    Q_INVOKABLE void mirrorContent(const QString &draftId, const QString &text) { emit contentMirrored(draftId, text); }

signals:
    /// A publish left the editor; the page that opened it may reload at once.
    void started(const QString &scope, const QString &id);
    /// The server answered (ok) or refused or failed.
    void finished(const QString &scope, const QString &id, bool ok);
    /// A text for the user about the outcome.
    void notice(const QString &text);
    void contentMirrored(const QString &draftId, const QString &text);

private:
    QCoro::Task<void> run(ForumPublication publication, qint64 uid, QString password, qint64 fid, qint64 pid);

    QSet<QString> m_running; // scope + "\n" + id
};

} // namespace pm
