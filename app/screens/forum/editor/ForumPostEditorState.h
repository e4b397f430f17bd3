// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/FileAttachmentInfo.h"
#include "services/forums/ForumPublisher.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace pm {

class AttachmentUploader;
class Timer;

/// The mention candidates of the signed-in user as the composer field takes them
/// ({uid, name, avatarUrl}); empty when signed out or when they could not be had.
QCoro::Task<QVariantList> loadForumMentionCandidates();
/// Loads them without waiting and hands them to apply while owner is still there.
void loadForumMentionCandidatesFor(QObject *owner, std::function<void(const QVariantList &)> apply,
                                   const QString &operation);

/// The files of a post in the editor's order.
class ForumAttachmentModel : public RecordListModel<FileAttachmentInfo> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the post editor")
public:
    enum Role { HashRole = Qt::UserRole + 1, NameRole, FileRole };
    explicit ForumAttachmentModel(QObject *parent = nullptr);
};

/// The post editor's state: a new post in a forum, or a comment on a post. The fields' texts come
/// from the view on every change and are saved as the draft 400 ms after the last one, and at once
/// when the page goes unless it published. Publishing is handed to ForumPublisher, which outlives
/// the page.
class ForumPostEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(QString forumId READ forumId NOTIFY argsChanged)
    Q_PROPERTY(bool isComment READ isComment NOTIFY argsChanged)
    Q_PROPERTY(QString postId READ postId NOTIFY argsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY fieldsChanged)
    Q_PROPERTY(pm::ListModelBase *attachments READ attachmentModel CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY busyChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY titleErrorChanged)
    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates NOTIFY mentionCandidatesChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QVariantList toolbar READ toolbar NOTIFY toolbarChanged)
    Q_PROPERTY(QString myAvatar READ myAvatar CONSTANT)

public:
    static constexpr int kDraftDelayMs = 400;
    static constexpr int kPreviewLength = 80;
    /// What a press of "Publish" led to.
    enum SubmitResult { Stay = 0, Published = 1, Refused = 2 };
    Q_ENUM(SubmitResult)

    explicit ForumPostEditorState(QObject *parent = nullptr);
    ~ForumPostEditorState() override;

    [[nodiscard]] QVariantMap args() const { return m_args; }
    void setArgs(const QVariantMap &args);
    [[nodiscard]] QString forumId() const { return m_forumId; }
    [[nodiscard]] bool isComment() const { return m_isComment; }
    [[nodiscard]] QString postId() const { return m_postId; }
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);
    [[nodiscard]] QString content() const { return m_content; }
    void setContent(const QString &content);
    [[nodiscard]] ListModelBase *attachmentModel() { return &m_attachments; }
    [[nodiscard]] const QList<FileAttachmentInfo> &attachments() const { return m_attachments.rows(); }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] bool uploading() const { return m_uploading; }
    [[nodiscard]] QString titleError() const { return m_titleError; }
    [[nodiscard]] QVariantList mentionCandidates() const { return m_mentionCandidates; }
    [[nodiscard]] QVariantMap texts() const;
    /// The toolbar's buttons in order ({tool, icon, tip}); "attach" for posts only.
    [[nodiscard]] QVariantList toolbar() const;
    /// The signed-in user's picture, read when the page starts; empty for the fallback.
    [[nodiscard]] QString myAvatar() const { return m_myAvatar; }
    [[nodiscard]] ForumDraftAddress draftAddress() const;

    /// The page stands: the initial text goes in, the draft is offered, the candidates load.
    Q_INVOKABLE void start();
    /// A toolbar button on the content field's selection: {changed, text, caret}.
    Q_INVOKABLE QVariantMap applyTool(const QString &tool, const QString &text, int start, int end) const;
    /// The sticker code ":<prefix>+<slug>:" in place of the selection: {text, caret}.
    Q_INVOKABLE QVariantMap stickerInsertion(const QString &prefix, const QString &slug, const QString &text, int start,
                                             int end) const;
    Q_INVOKABLE void pickAttachments();
    /// Ctrl+V in the content field: the clipboard's text at the selection (pasteInserted), or
    /// for a post its files uploaded as attachments.
    Q_INVOKABLE void paste(int selectionStart, int selectionEnd);
    /// Whether a key press is that paste (V with Control or Meta, without Shift or Alt).
    Q_INVOKABLE bool isPasteKey(int key, int modifiers) const;
    Q_INVOKABLE void removeAttachment(int row);
    /// "Publish": Stay (a check failed, or busy), Published (handed on) or Refused (signed out or ids
    /// that are no decimal integers); the page closes on the last two.
    Q_INVOKABLE int submit();
    /// The close button and back navigation: asks first when anything is written; closeRequested
    /// follows only when the page is to go.
    Q_INVOKABLE void requestClose();

    // Steps the view and the tests run.
    QCoro::Task<void> restoreDraft();
    QCoro::Task<void> pickNow();
    QCoro::Task<void> pasteNow(int selectionStart, int selectionEnd);
    QCoro::Task<bool> confirmDiscard();
    /// The preview the restore prompt shows of a draft.
    [[nodiscard]] static QString draftPreview(const QJsonObject &draft);

signals:
    void argsChanged();
    /// The state replaced the fields' texts (the initial text, a restored draft).
    void fieldsChanged();
    void busyChanged();
    void titleErrorChanged();
    void mentionCandidatesChanged();
    void textsChanged();
    void toolbarChanged();
    /// A paste put text in: the content field takes it with the caret.
    void pasteInserted(const QString &text, int caret);
    void closeRequested();

private:
    void begin();
    void restartFor(const ForumDraftAddress &previous);
    void scheduleDraftSave();
    QCoro::Task<void> saveDraft();
    [[nodiscard]] QJsonObject draftMap() const;
    void setUploading(bool on);
    [[nodiscard]] bool hasWriting() const;

    QVariantMap m_args;
    QString m_forumId;
    bool m_isComment = false;
    QString m_postId;
    QString m_initialText;
    QString m_title;
    QString m_content;
    ForumAttachmentModel m_attachments;
    bool m_submitting = false;
    bool m_uploading = false;
    bool m_published = false;
    bool m_started = false;
    bool m_beginPending = false;
    bool m_edited = false; // the user changed something, or a draft was restored
    QString m_titleError;
    QVariantList m_mentionCandidates;
    Timer *m_draftTimer;
    AttachmentUploader *m_uploader;
    QString m_myAvatar;
    int m_pasteStart = -1;
    int m_pasteEnd = -1;
};

} // namespace pm
