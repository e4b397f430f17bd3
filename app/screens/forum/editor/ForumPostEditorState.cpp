// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostEditorState.h"

#include "ForumEditorToolbar.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/ForumRecords.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/ForumsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/forums/ForumSigner.h"
#include "services/l10n/L10n.h"
#include "services/settings/DraftStore.h"
#include "services/transfer/AttachmentUpload.h"
#include "services/transfer/ClipboardAttachments.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"
#include "views/file/FileCardRules.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace pm {

namespace {

// Runs the editor page for forum posts and comments: it takes edits to title, content and files,
// keeps them as a draft after a delay, and hands the finished text to ForumPublisher. setArgs
// decides the draft address, start queues begin, and begin puts in the initial text before it
// restores the draft and loads the mention candidates. m_edited and m_published together decide
// whether leaving the page, or moving it to another address, saves a draft. Coroutines that use
// the page after a wait hold a QPointer to it, because it can be destroyed meanwhile.
const LocalizedText kTexts[] = {
    {"close", "Close", "关闭", "關閉"},
    {"newPost", "New Post", "发帖", "發帖"},
    {"replyToPost", "Reply to Post", "回复帖子", "回帖"},
    {"publish", "Publish", "发布", "發"},
    {"title", "Title", "标题", "標題"},
    {"content", "Content", "内容", "內容"},
    {"removeAttachment", "Remove attachment", "移除附件", "移除附件"},
    {"bold", "Bold", "加粗", "粗體"},
    {"attachFile", "Attach file", "添加附件", "添附件"},
    {"italic", "Italic", "斜体", "斜體"},
    {"strikethrough", "Strikethrough", "删除线", "刪線"},
    {"heading", "Heading", "标题", "標題"},
    {"list", "List", "列表", "列"},
    {"quote", "Quote", "引用", "引"},
    {"code", "Code", "代码", "代碼"},
    {"link", "Link", "链接", "鏈接"},
    {"stickers", "Stickers", "贴图", "貼圖"},
    {"drafts", "Drafts", "草稿箱", "草稿箱"},
    {"markdownHint", "Supports Markdown formatting", "支持 Markdown 格式", "通 Markdown 之體"},
    {"draftFound", "An unpublished draft was found", "发现未发布的草稿", "有未發佈嘅草稿"},
    {"attachmentSuffix", " (+%1 attachments)", "（+%1 个附件）", "（+%1 個附件）"},
    {"discardDraft", "Discard draft", "丢弃草稿", "唔要草稿"},
    {"restore", "Restore", "恢复草稿", "恢復草稿"},
    {"discardTitle", "Discard this post?", "放弃这次编辑？", "唔要呢次編輯？"},
    {"discardMessage", "Your text is kept as a draft, but nothing will be published.",
     "内容已作为草稿保存，但不会发布。", "內容已經存落草稿，但唔會發佈。"},
    {"keepEditing", "Keep editing", "继续编辑", "繼續編輯"},
    {"discard", "Discard", "放弃", "唔要"},
    {"enterTitle", "Please enter a title", "请输入标题", "請輸入標題"},
    {"enterContent", "Please enter content", "请输入内容", "請輸入內容"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// A missing key or a value of another type reads as empty, so callers need not tell the two apart.
QString stringOf(const QJsonObject &map, const char *key)
{
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QList<FileAttachmentInfo> attachmentsOf(const QJsonObject &draft)
{
    QList<FileAttachmentInfo> out;
    for (const QJsonValue &entry : draft.value(QStringLiteral("attachments")).toArray()) {
        // The entry travels through compact JSON text because FileAttachmentInfo::fromJson takes
        // the project's Json type, not a QJsonValue. An entry that is no object would become an
        // empty object here, which is why isObject is tested as well before anything is appended.
        const std::optional<Json> value = json::parse(
            QByteArrayView(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact)));
        if (entry.isObject() && value)
            out.append(FileAttachmentInfo::fromJson(*value));
    }
    return out;
}

} // namespace

QCoro::Task<QVariantList> loadForumMentionCandidates()
{
    QVariantList out;
    const std::optional<ForumSigner> signer = currentForumSigner();
    // Without a signer the list comes back empty before any request is made. Entries that fromJson
    // cannot turn into a candidate are left out further down.
    if (!signer)
        co_return out;
    const QList<Json> maps = co_await api::getMentionCandidates(signer->first, signer->second);
    const QString base = co_await PmApiClient::instance().baseUrl();
    for (const Json &map : maps) {
        if (const std::optional<ForumMentionCandidate> c = ForumMentionCandidate::fromJson(map, base))
            out << QVariantMap{{QStringLiteral("uid"), c->uid},
                               {QStringLiteral("name"), c->name},
                               {QStringLiteral("avatarUrl"), c->avatarUrl}};
    }
    co_return out;
}

void loadForumMentionCandidatesFor(QObject *owner, std::function<void(const QVariantList &)> apply,
                                   const QString &operation)
{
    // The pointer and the callback are parameters of the coroutine, not captures of the lambda.
    // Parameters are moved into the coroutine frame and live as long as it does, while captures
    // belong to the temporary lambda and would be gone after the first suspension.
    runDetached(
        [](QPointer<QObject> owner, std::function<void(const QVariantList &)> apply) -> QCoro::Task<void> {
            const QVariantList candidates = co_await loadForumMentionCandidates();
            // The callback may capture the owner as a plain pointer, as begin's does with this, so
            // it must not run once the owner is destroyed.
            if (owner)
                apply(candidates);
        }(QPointer<QObject>(owner), std::move(apply)),
        operation);
}

ForumAttachmentModel::ForumAttachmentModel(QObject *parent)
    : RecordListModel(
        {{HashRole, "hash", [](const FileAttachmentInfo &f) { return QVariant(f.fileHash); }},
         {NameRole, "name", [](const FileAttachmentInfo &f) { return QVariant(f.fileName); }},
         {FileRole, "file", [](const FileAttachmentInfo &f) { return QVariant(attachmentToVariant(f)); }}},
        {}, parent)
{}

ForumPostEditorState::ForumPostEditorState(QObject *parent)
    : QObject(parent), m_attachments(this), m_draftTimer(new Timer(this)),
      m_uploader(new AttachmentUploader(
          AttachmentUploadCallbacks{
              .starting = {},
              .uploaded =
                  [this](const FileAttachmentInfo &file, const UploadTarget &) {
                      // A finished upload counts as an edit, so a post holding nothing but files
                      // is still written as a draft.
                      m_attachments.appendRecords({file});
                      m_edited = true;
                      scheduleDraftSave();
                  },
              .failed = [](const QString &message,
                           const UploadTarget &) { SnackbarService::instance().show(message, SnackbarService::Info); },
              .uploadingChanged = [this](bool on) { setUploading(on); },
              .pasteText =
                  [this](const QString &pasted) {
                      // The callback brings the text alone; the selection is the one pasteNow
                      // stored before the clipboard was read. The signal carries the whole new
                      // text, not just the pasted part, and m_content is not changed here.
                      const PastedText after = pasteIntoSelection(m_content, m_pasteStart, m_pasteEnd, pasted);
                      emit pasteInserted(after.text, after.caret);
                  },
          },
          this))
{
    if (const std::optional<UserProfile> &me = AuthState::instance().profile())
        m_myAvatar = me->avatarUrl().value_or(QString());
    m_draftTimer->setSingleShot(true);
    connect(m_draftTimer, &Timer::timeout, this,
            [this] { runDetached(saveDraft(), QStringLiteral("ForumPostEditor.saveDraft")); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumPostEditorState::textsChanged);
    // The toolbar list carries translated tips, so it must be announced on a language change as
    // well as texts.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumPostEditorState::toolbarChanged);
}

ForumPostEditorState::~ForumPostEditorState()
{
    m_draftTimer->stop();
    // The page goes: what was written stays as a draft; a published text is the publisher's.
    if (!m_published && m_edited) {
        // draftMap() is evaluated here, while the members still exist. The store's task is
        // detached directly instead of the member coroutine saveDraft(), so no method of the page
        // is left running after it is gone.
        const ForumDraftAddress at = draftAddress();
        runDetached(DraftStore::instance().saveDraft(at.scope, at.id, draftMap()),
                    QStringLiteral("ForumPostEditor.saveDraft"));
    }
}

void ForumPostEditorState::setArgs(const QVariantMap &args)
{
    // Read before the members change, because restartFor files the old text under the old address.
    const ForumDraftAddress before = draftAddress();
    m_args = args;
    m_forumId = args.value(QStringLiteral("forumId")).toString();
    m_isComment = args.value(QStringLiteral("isComment")).toBool();
    m_postId = args.value(QStringLiteral("postId")).toString();
    m_initialText = args.value(QStringLiteral("initialText")).toString();
    emit argsChanged();
    emit toolbarChanged();
    // While begin is still queued no restart is needed, since it reads the members as they are
    // when it runs. Only a changed address restarts the page: a new initialText under the same
    // address leaves the fields alone.
    if (m_started && !m_beginPending && draftAddress() != before)
        restartFor(before);
}

void ForumPostEditorState::restartFor(const ForumDraftAddress &previous)
{
    // The same page now edits another text: the one it had stays as a draft, as on closing.
    m_draftTimer->stop();
    // Saves under the address passed in, as draftAddress() already answers for the new arguments.
    // This has to come before the fields are cleared, because draftMap() reads them.
    if (!m_published && m_edited)
        runDetached(DraftStore::instance().saveDraft(previous.scope, previous.id, draftMap()),
                    QStringLiteral("ForumPostEditor.saveDraft"));
    m_title.clear();
    m_content.clear();
    m_attachments.setRows({});
    m_titleError.clear();
    // All three flags belong to the text that left. With m_published still set, the destructor
    // would not keep the new text as a draft.
    m_submitting = m_published = m_edited = false;
    emit fieldsChanged();
    emit titleErrorChanged();
    emit busyChanged();
    // start() returns at once while this is set, so it is cleared just before the call.
    m_started = false;
    start();
}

ForumDraftAddress ForumPostEditorState::draftAddress() const
{
    return ForumDraftAddress::of(m_forumId, m_isComment, m_postId);
}

QVariantMap ForumPostEditorState::texts() const { return L10n::instance().texts(kTexts); }

QVariantList ForumPostEditorState::toolbar() const
{
    struct Button {
        const char *tool;
        char16_t icon;
    };
    // Each tool name is also the kTexts key of its tip, so the two must stay equal. attachFile,
    // stickers and drafts are not known to editorToolNamed; applyTool answers changed = false for
    // them.
    static const Button kButtons[] = {
        {"bold", icons::formatBold},
        {"attachFile", icons::attachFile},
        {"italic", icons::formatItalic},
        {"strikethrough", icons::strikethrough},
        {"heading", icons::formatHeading},
        {"list", icons::formatListBulleted},
        {"quote", icons::formatQuote},
        {"code", icons::code},
        {"link", icons::link},
        {"stickers", icons::emojiEmotions},
        {"drafts", icons::drafts},
    };
    QVariantList out;
    for (const Button &b : kButtons) {
        // A comment carries no files, so it gets ten of the eleven buttons. The list therefore
        // depends on the arguments, and setArgs emits toolbarChanged.
        if (m_isComment && qstrcmp(b.tool, "attachFile") == 0)
            continue;
        out << QVariantMap{{QStringLiteral("tool"), QString::fromLatin1(b.tool)},
                           {QStringLiteral("icon"), icons::glyph(b.icon)},
                           {QStringLiteral("tip"), text(b.tool)}};
    }
    return out;
}

void ForumPostEditorState::setTitle(const QString &title)
{
    // An unchanged title must not count as an edit, or a field writing back the value it was given
    // would start a draft save.
    if (title == m_title)
        return;
    m_title = title;
    m_edited = true;
    if (!m_titleError.isEmpty()) {
        m_titleError.clear();
        emit titleErrorChanged();
    }
    scheduleDraftSave();
}

void ForumPostEditorState::setContent(const QString &content)
{
    // begin sets m_content directly, so a field that echoes the initial text back stops here and
    // m_edited stays false; a page closed untouched then writes no draft.
    if (content == m_content)
        return;
    m_content = content;
    m_edited = true;
    scheduleDraftSave();
    // Comments alone are mirrored, under the id part of their draft address. Unchanged text has
    // already returned above and is not sent again.
    if (m_isComment)
        ForumPublisher::instance().mirrorContent(draftAddress().id, m_content);
}

void ForumPostEditorState::start()
{
    if (m_started)
        return;
    m_started = true;
    // From the event loop: a page the router builds and drops again at once never asks anything,
    // and arguments handed over twice in a row start it once.
    if (m_beginPending)
        return;
    m_beginPending = true;
    // Qt drops a queued call whose receiver is destroyed before it is delivered, so begin needs no
    // guard of its own for that.
    QMetaObject::invokeMethod(this, &ForumPostEditorState::begin, Qt::QueuedConnection);
}

void ForumPostEditorState::begin()
{
    if (!m_beginPending)
        return;
    m_beginPending = false;
    if (m_forumId.isEmpty()) {
        m_started = false; // the arguments went while this waited; their return starts it again
        return;
    }
    // Must come before restoreDraft, which compares the stored draft with the fields: a draft
    // equal to the handed-in text then raises no question.
    if (!m_initialText.isEmpty()) {
        m_content = m_initialText;
        emit fieldsChanged();
    }
    runDetached(restoreDraft(), QStringLiteral("ForumPostEditor.restoreDraft"));
    loadForumMentionCandidatesFor(
        this,
        [this](const QVariantList &candidates) {
            m_mentionCandidates = candidates;
            emit mentionCandidatesChanged();
        },
        QStringLiteral("ForumPostEditor.loadMentionCandidates"));
}

// Called after each edit. Starting the timer anew pushes the save back, so a run of keystrokes
// ends in one save kDraftDelayMs after the last.
void ForumPostEditorState::scheduleDraftSave() { m_draftTimer->start(kDraftDelayMs); }

QJsonObject ForumPostEditorState::draftMap() const { return forumDraftMap(m_title, m_content, attachments()); }

QCoro::Task<void> ForumPostEditorState::saveDraft()
{
    // The address is a local of the coroutine, so it stays alive and unchanged while the store
    // works, even if setArgs moves the page meanwhile.
    const ForumDraftAddress at = draftAddress();
    co_await DraftStore::instance().saveDraft(at.scope, at.id, draftMap());
}

QString ForumPostEditorState::draftPreview(const QJsonObject &draft)
{
    const QString title = stringOf(draft, "title").trimmed();
    // A title of nothing but spaces counts as none, and the content stands in for it.
    QString preview = title.isEmpty() ? stringOf(draft, "content").trimmed() : title;
    // The limit counts UTF-16 units and leaves out the ellipsis, so a shortened preview is
    // kPreviewLength + 1 units long. The attachment suffix comes on top of that: two files add "
    // (+2 attachments)" in English.
    if (preview.size() > kPreviewLength)
        preview = preview.left(kPreviewLength) + QStringLiteral("…");
    const QJsonValue files = draft.value(QStringLiteral("attachments"));
    const qsizetype count = files.isArray() ? files.toArray().size() : 0;
    if (count > 0)
        preview += text("attachmentSuffix").arg(count);
    return preview;
}

// Asks about the stored draft only when it holds something the fields lack. A blank draft is
// deleted, a draft already covered by the fields is left in the store without a question, and the
// rest go to the alert.
QCoro::Task<void> ForumPostEditorState::restoreDraft()
{
    QPointer self(this);
    const ForumDraftAddress at = draftAddress();
    const std::optional<QJsonObject> draft = co_await DraftStore::instance().loadDraft(at.scope, at.id);
    // setArgs may have moved the page to another text during the wait, and a draft loaded for the
    // old address must not end up in it.
    if (!self || !draft || self->draftAddress() != at)
        co_return;
    const QString title = stringOf(*draft, "title");
    const QString content = stringOf(*draft, "content");
    const QJsonValue files = draft->value(QStringLiteral("attachments"));
    if (title.trimmed().isEmpty() && content.trimmed().isEmpty() && (!files.isArray() || files.toArray().isEmpty())) {
        // Nothing worth offering: it goes now, so an editor closed untouched leaves nothing behind.
        co_await DraftStore::instance().deleteDraft(at.scope, at.id);
        co_return;
    }
    // The draft says nothing the fields do not (the comment box handed its text in): no question.
    const bool titleKnown = title.trimmed().isEmpty() || title.trimmed() == m_title.trimmed();
    const bool contentKnown = content.trimmed().isEmpty() || content.trimmed() == m_content.trimmed();
    // Files in a post's draft always lead to the question, even when title and content match. For
    // a comment they are ignored, as they would not be restored either.
    if (titleKnown && contentKnown && (m_isComment || !files.isArray() || files.toArray().isEmpty()))
        co_return;
    // The first flag of each action is the value the alert answers with: false discards the draft,
    // true restores it.
    const QList<AlertAction> actions{
        {text("discardDraft"), false, false, true},
        {text("restore"), true, true, false},
    };
    const QVariant choice = co_await AlertService::instance().showInfoAlert(draftPreview(*draft), text("draftFound"),
                                                                            actions);
    // The alert can stay open for any length of time, so the page and its address are tested again
    // before the draft is deleted or put in.
    if (!self || self->draftAddress() != at)
        co_return;
    if (!choice.isValid())
        co_return; // closed without a choice: the draft stays for next time
    if (!choice.toBool()) {
        co_await DraftStore::instance().deleteDraft(at.scope, at.id);
        co_return;
    }
    // Text already in a field (typed, or handed in by the comment box) is never replaced.
    if (m_title.isEmpty())
        m_title = title;
    if (m_content.isEmpty())
        m_content = content;
    if (!m_isComment && files.isArray())
        m_attachments.setRows(attachmentsOf(*draft));
    // Restored text counts as edited, so closing the page without another keystroke still saves
    // it. The members were set directly, so fieldsChanged has to tell the view.
    m_edited = true;
    emit fieldsChanged();
}

QVariantMap ForumPostEditorState::applyTool(const QString &tool, const QString &text, int start, int end) const
{
    const std::optional<forum::EditorTool> which = forum::editorToolNamed(tool);
    // An unknown tool name and a negative bound end the same way: the answer holds changed = false
    // and neither text nor caret, so a caller must look at changed first. The edit is made on the
    // text passed in; m_content stays as it is.
    const std::optional<forum::FieldEdit> edit = which ? forum::applyEditorTool(*which, text, start, end)
                                                       : std::nullopt;
    if (!edit)
        return {{QStringLiteral("changed"), false}};
    return {{QStringLiteral("changed"), true},
            {QStringLiteral("text"), edit->text},
            {QStringLiteral("caret"), edit->caret}};
}

QVariantMap ForumPostEditorState::stickerInsertion(const QString &prefix, const QString &slug, const QString &text,
                                                   int start, int end) const
{
    // Prefix "cat" and slug "wave" give ":cat+wave:". The code then goes in through the same
    // function as pasted text, replacing the selection.
    const QString code = QLatin1Char(':') + prefix + QLatin1Char('+') + slug + QLatin1Char(':');
    const PastedText after = pasteIntoSelection(text, start, end, code);
    return {{QStringLiteral("text"), after.text}, {QStringLiteral("caret"), after.caret}};
}

void ForumPostEditorState::setUploading(bool on)
{
    if (on == m_uploading)
        return;
    m_uploading = on;
    emit busyChanged();
}

void ForumPostEditorState::pickAttachments()
{
    runDetached(pickNow(), QStringLiteral("ForumPostEditor.pickAttachments"));
}

QCoro::Task<void> ForumPostEditorState::pickNow()
{
    // Comments take no files, and a second pick is refused while an upload is under way.
    if (m_isComment || m_uploading)
        co_return;
    auto *selector = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    if (!selector || !selector->isAvailable()) {
        appLogger().warning(QStringLiteral("ForumPostEditor: no file dialog"),
                            selector ? selector->unavailableReason() : QStringLiteral("not registered"));
        co_return;
    }
    QPointer self(this);
    platform::FileDialogOptions options;
    QCoro::Task<std::optional<QStringList>> asking = selector->openFiles(options);
    const std::optional<QStringList> paths = co_await std::move(asking);
    // The signer is looked up after the dialog closes, because the session can end while it is
    // open. A dialog that yields no paths ends here too.
    if (!self || !paths || paths->isEmpty() || !currentForumSigner())
        co_return;
    QList<ClipboardAttachment> files;
    for (const QString &path : *paths) {
        const QFileInfo info(path);
        // The third member stays empty and the path is passed instead, so the file's content is
        // not read here.
        files << ClipboardAttachment{info.fileName(), info.size(), {}, path};
    }
    QCoro::Task<void> uploading = m_uploader->uploadAttachments(std::move(files));
    co_await std::move(uploading);
}

bool ForumPostEditorState::isPasteKey(int key, int modifiers) const
{
    return isAttachmentPasteKey(key, Qt::KeyboardModifiers(modifiers));
}

void ForumPostEditorState::paste(int selectionStart, int selectionEnd)
{
    runDetached(pasteNow(selectionStart, selectionEnd), QStringLiteral("ForumPostEditor.paste"));
}

QCoro::Task<void> ForumPostEditorState::pasteNow(int selectionStart, int selectionEnd)
{
    // Kept in members because the uploader's pasteText callback receives only the text and must
    // find the selection here. They have to be set before the clipboard is read.
    m_pasteStart = selectionStart;
    m_pasteEnd = selectionEnd;
    if (!m_isComment) {
        QCoro::Task<void> pasting = m_uploader->handleClipboardPaste();
        co_await std::move(pasting);
        co_return;
    }
    // A comment carries no files: they are left on the clipboard, only text goes in.
    QPointer self(this);
    QCoro::Task<QList<ClipboardAttachment>> files = ClipboardAttachmentService::instance().readFiles();
    const QList<ClipboardAttachment> pastedFiles = co_await std::move(files);
    // Any file on the clipboard ends a paste into a comment, even when there is text beside it.
    if (!self || !pastedFiles.isEmpty())
        co_return;
    QCoro::Task<std::optional<QString>> reading = ClipboardAttachmentService::instance().readText();
    const std::optional<QString> pasted = co_await std::move(reading);
    if (!self || !pasted || pasted->isEmpty())
        co_return;
    const PastedText after = pasteIntoSelection(m_content, m_pasteStart, m_pasteEnd, *pasted);
    emit pasteInserted(after.text, after.caret);
}

void ForumPostEditorState::removeAttachment(int row)
{
    // The row comes from the view and can be out of range. Once the post is handed on, its list of
    // files no longer changes from here.
    if (m_submitting || row < 0 || row >= int(m_attachments.rowCount()))
        return;
    m_attachments.removeRecord(row);
    m_edited = true;
    scheduleDraftSave();
}

bool ForumPostEditorState::hasWriting() const
{
    // Spaces and line breaks alone are not writing, but a single attachment is. confirmDiscard
    // relies on this to let a blank page close without a question.
    return !m_title.trimmed().isEmpty() || !m_content.trimmed().isEmpty() || !attachments().isEmpty();
}

int ForumPostEditorState::submit()
{
    if (m_submitting)
        return Stay; // a second press while the first is handed on
    // For a post, a title or a content is enough: content under a blank title passes and goes out
    // with an empty title. Files on their own do not pass.
    if (!m_isComment && m_title.trimmed().isEmpty() && m_content.trimmed().isEmpty()) {
        m_titleError = text("enterTitle");
        emit titleErrorChanged();
        return Stay;
    }
    // A post handed on now would go out without the file still being uploaded, since that file
    // joins the list only when its upload ends.
    if (m_uploading)
        return Stay;
    if (m_isComment && m_content.trimmed().isEmpty()) {
        SnackbarService::instance().show(text("enterContent"), SnackbarService::Info);
        return Stay;
    }
    // The trimmed text goes out while the fields keep theirs, so after a refusal the draft holds
    // exactly what was written.
    const bool handedOn = ForumPublisher::instance().publish(ForumPublication{
        .forumId = m_forumId,
        .isComment = m_isComment,
        .postId = m_postId,
        .title = m_title.trimmed(),
        .content = m_content.trimmed(),
        .attachments = m_isComment ? QList<FileAttachmentInfo>() : attachments(),
    });
    if (!handedOn) {
        // Needed even if nothing was typed: text that begin took from initialText leaves m_edited
        // false, and the destructor would then drop it.
        m_edited = true; // the page closes; what is written stays as a draft
        return Refused;
    }
    // From here the text is the publisher's. A pending timer would write the draft once more, and
    // without m_published the destructor would do so on closing. restartFor clears both flags when
    // the page takes up another text.
    m_draftTimer->stop();
    m_submitting = true;
    m_published = true;
    emit busyChanged();
    return Published;
}

void ForumPostEditorState::requestClose()
{
    QPointer self(this);
    runDetached(
        [](QPointer<ForumPostEditorState> self) -> QCoro::Task<void> {
            // A QCoro task starts running as soon as it is called, so the page is still there at
            // this first use. After the wait it may be gone, and the pointer is tested before the
            // signal.
            const bool close = co_await self->confirmDiscard();
            if (self && close)
                emit self->closeRequested();
        }(self),
        QStringLiteral("ForumPostEditor.close"));
}

QCoro::Task<bool> ForumPostEditorState::confirmDiscard()
{
    if (!hasWriting())
        co_return true;
    QPointer self(this);
    AlertOptions options;
    options.title = text("discardTitle");
    options.message = text("discardMessage");
    options.icon = icons::glyph(icons::trash);
    // The first flag is again the answer: keepEditing gives false, discard gives true.
    options.actions = {{text("keepEditing"), false, true, false}, {text("discard"), true, false, true}};
    const QVariant choice = co_await AlertService::instance().showPellmarAlert(std::move(options));
    // True only when the page still exists and discard was chosen; an alert closed without a
    // choice keeps the page open. Nothing is deleted here, so edited text still becomes a draft
    // when the page is destroyed.
    co_return self &&choice.isValid() && choice.toBool();
}

} // namespace pm
