// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumDraftsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/forums/ForumPublisher.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/router/AppRouter.h"

#include <QDateTime>
#include <QPointer>

namespace pm {

namespace {

// Lists the forum drafts saved on this device, turns a chosen row into a navigation target and
// deletes a draft once the user confirms. Loading is the one path that fills the model: the
// constructor's signal connections, reload() and a finished deletion all end in load(), which
// rebuilds every row from the store. Rows carry finished, translated strings, so they are only as
// current as the last load. The coroutines hold a QPointer to the state and check it after a wait
// before touching members, because the page may be closed meanwhile.
const LocalizedText kTexts[] = {
    {"drafts", "Drafts", "草稿箱", "草稿箱"},
    {"noDrafts", "No drafts", "暂无草稿", "暫無草稿"},
    {"noDraftsHint", "Drafts are saved locally while you edit a post", "编辑帖子时会自动保存到本机",
     "編輯帖子時會自動存到本機"},
    {"updated", "Updated %1", "更新于 %1", "更新於 %1"},
    {"oneAttachment", "1 attachment", "1 个附件", "1 個附件"},
    {"attachments", "%1 attachments", "%1 个附件", "%1 個附件"},
    {"deleteDraft", "Delete draft", "删除草稿", "刪除草稿"},
    {"deleteQuestion", "This cannot be undone. Delete this draft?", "删除后无法恢复，确定要删除这条草稿吗？",
     "刪除後無法復原，確定要刪除這則草稿嗎？"},
    {"cancel", "Cancel", "取消", "取消"},
    {"ok", "OK", "确定", "確定"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"tryLater", "Please try again later", "请稍后重试", "晏啲再試過"},
    {"retry", "Retry", "重试", "重試"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

} // namespace

// Works out the display strings once, so the model's roles only hand them over. An empty string
// means the row has nothing to show for that part.
ForumDraftRow ForumDraftRow::of(const SavedDraft &draft)
{
    ForumDraftRow row{draft, {}, {}, {}, {}};
    const QString title = draft.title();
    const QString content = draft.content();
    // The title wins; without one the first line of the content moves up. Content "Hello\nworld"
    // with no title gives the heading "Hello" and an empty body, since the body is filled only
    // when both exist.
    if (!title.isEmpty())
        row.heading = title;
    else if (!content.isEmpty())
        row.heading = content.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Still reached with content present: text that starts with a line break has an empty first
    // line, and the row then takes the general label.
    if (row.heading.isEmpty())
        row.heading = text("drafts");
    if (!title.isEmpty() && !content.isEmpty())
        row.body = content;
    if (draft.updatedAt)
        row.updatedText = text("updated").arg(
            QDateTime::fromMSecsSinceEpoch(*draft.updatedAt).toString(QStringLiteral("MM/dd HH:mm")));
    const qsizetype files = draft.attachments().size();
    if (files == 1)
        row.attachmentsText = text("oneAttachment");
    else if (files > 1)
        row.attachmentsText = text("attachments").arg(files);
    return row;
}

// The last function gives a row's key. It joins kind and key with a line break, so drafts of
// different kinds that share a key stay separate rows.
ForumDraftModel::ForumDraftModel(QObject *parent)
    : RecordListModel(
        {{KindRole, "kind", [](const ForumDraftRow &r) { return QVariant(r.draft.kind); }},
         {KeyRole, "draftKey", [](const ForumDraftRow &r) { return QVariant(r.draft.key); }},
         {HeadingRole, "heading", [](const ForumDraftRow &r) { return QVariant(r.heading); }},
         {BodyRole, "body", [](const ForumDraftRow &r) { return QVariant(r.body); }},
         {UpdatedRole, "updatedText", [](const ForumDraftRow &r) { return QVariant(r.updatedText); }},
         {AttachmentsRole, "attachmentsText", [](const ForumDraftRow &r) { return QVariant(r.attachmentsText); }}},
        [](const ForumDraftRow &r) { return r.draft.kind + QLatin1Char('\n') + r.draft.key; }, parent)
{}

ForumDraftsState::ForumDraftsState(QObject *parent) : QObject(parent), m_model(this)
{
    // Emitting textsChanged refreshes only the page's own labels; the reload is needed as well
    // because headings, dates and attachment counts were translated when the rows were built.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        reload();
    });
    // A draft opened from here and published leaves the list.
    connect(&ForumPublisher::instance(), &ForumPublisher::finished, this, [this] { reload(); });
}

QVariantMap ForumDraftsState::texts() const { return L10n::instance().texts(kTexts); }

void ForumDraftsState::reload() { runDetached(load(), QStringLiteral("ForumDraftsPage.load")); }

QCoro::Task<void> ForumDraftsState::load()
{
    // Taken before the first suspension, since this may be deleted while the store is being read.
    QPointer self(this);
    m_loading = true;
    m_failed = false;
    emit changed();
    try {
        // If the listing throws, setRows is not reached and the model keeps its earlier rows
        // beside the failed flag.
        const QList<SavedDraft> drafts = co_await DraftStore::instance().listForumDrafts();
        if (!self)
            co_return;
        QList<ForumDraftRow> rows;
        for (const SavedDraft &d : drafts)
            rows << ForumDraftRow::of(d);
        m_model.setRows(rows);
        m_loading = false;
        emit changed();
    } catch (...) {
        // Logged before the check on self because it uses no member, so a failure is recorded even
        // when the page has gone.
        appLogger().error(QStringLiteral("Failed to load drafts"), currentFailureText());
        if (!self)
            co_return;
        m_loading = false;
        m_failed = true;
        emit changed();
    }
}

QVariantMap ForumDraftsState::openTarget(int row) const
{
    // An index outside the model gives an empty map, which open() takes as nothing to do.
    if (row < 0 || row >= int(m_model.rowCount()))
        return {};
    const SavedDraft &draft = m_model.rows().at(row).draft;
    // A comment draft's key holds forum and post id around the first slash: "12/34" becomes
    // "/forum/12/post/34".
    if (draft.kind == DraftStore::kForumCommentScope) {
        const QString forumId = draft.key.section(QLatin1Char('/'), 0, 0);
        const QString postId = draft.key.section(QLatin1Char('/'), 1);
        return {{QStringLiteral("location"), QStringLiteral("/forum/") + forumId + QStringLiteral("/post/") + postId}};
    }
    // An unfinished forum has no page of its own, so the target is the forum list with a flag in
    // extra, and "go" makes open() call go instead of push.
    if (draft.kind == DraftStore::kForumCreateScope)
        return {{QStringLiteral("location"), QStringLiteral("/forum")},
                {QStringLiteral("extra"), QVariantMap{{QStringLiteral("openCreateDialog"), true}}},
                {QStringLiteral("go"), true}};
    return {{QStringLiteral("location"), QStringLiteral("/forum-editor/") + draft.key}};
}

void ForumDraftsState::open(int row, router::AppRouter *router) const
{
    const QVariantMap target = openTarget(row);
    if (!router || target.isEmpty())
        return;
    const QString location = target.value(QStringLiteral("location")).toString();
    if (target.value(QStringLiteral("go")).toBool())
        router->go(location, target.value(QStringLiteral("extra")));
    else
        router->push(location, target.value(QStringLiteral("extra")));
}

void ForumDraftsState::confirmDelete(int row)
{
    if (row < 0 || row >= int(m_model.rowCount()))
        return;
    QPointer self(this);
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine's frame; captures would die with the temporary lambda at the first suspension.
    // Copying the draft here also means a reload during the alert cannot change which one is
    // deleted.
    runDetached(
        [](QPointer<ForumDraftsState> self, SavedDraft draft) -> QCoro::Task<void> {
            const QList<AlertAction> actions{{text("cancel"), false, false, false}, {text("ok"), true, true, true}};
            const QVariant choice = co_await AlertService::instance().showInfoAlert(text("deleteQuestion"),
                                                                                    text("deleteDraft"), actions);
            // An invalid answer counts as a no. If the page closes while the alert is open,
            // nothing is deleted.
            const bool confirmed = choice.isValid() && choice.toBool();
            if (self)
                co_await self->deleteDraft(draft, confirmed);
        }(self, m_model.rows().at(row).draft),
        QStringLiteral("ForumDraftsPage.delete"));
}

QCoro::Task<void> ForumDraftsState::deleteDraft(SavedDraft draft, bool confirmed)
{
    if (!confirmed)
        co_return;
    QPointer self(this);
    // An exception here skips the reload and passes to the awaiting caller.
    co_await DraftStore::instance().deleteDraft(draft.kind, draft.key);
    if (self)
        co_await self->load();
}

} // namespace pm
