// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences file as the drafts meet it for a signed-in account: the forum drafts page's
// list, each draft opened again by its kind and key, the chat composer's draft of a room, then a
// save, a delete and a clear. Whatever the file holds, nothing escapes but the store's own
// refusals; a listed draft opens as the same values, the list keeps its order, and a clear of
// the forum drafts leaves none of them and the chat draft as it was.
#include "AwaitTask.h"
#include "PrefsFuzz.h"

#include "services/api/session/SessionScoped.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"

#include <stdexcept>

using namespace pm;

namespace {

template <typename T>
std::optional<T> run(QCoro::Task<T> task)
{
    try {
        auto result = test::awaitTask(std::move(task), fuzz::kTaskDeadlineMs);
        if (!result)
            fuzz::fail("a draft task never ended");
        return result;
    } catch (const std::runtime_error &) {
        return std::nullopt; // the store refused a write
    }
}

template <typename Task>
void runVoid(Task task)
{
    auto finished = [](Task t) -> QCoro::Task<bool> {
        co_await t;
        co_return true;
    };
    (void)run(finished(std::move(task)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    (void)fuzz::preferences();
    DraftStore::instance().attach(SessionContext{QStringLiteral("https://chat.example.com"), 42, {}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::loadPreferencesFile(fuzz::bytes(data, size));
    runVoid(SettingsStore::instance().ensureLoaded());
    auto &drafts = DraftStore::instance();
    const bool forumOn = DraftStore::isEnabled(DraftStore::kForumPostScope);

    const auto listed = run(drafts.listForumDrafts());
    if (!listed)
        return 0;
    for (qsizetype i = 0; i < listed->size(); ++i) {
        const SavedDraft &d = listed->at(i);
        if (i > 0 && DraftStore::compareSaved(d, listed->at(i - 1)))
            fuzz::fail("the drafts are out of order");
        if (DraftStore::familyOf(d.kind) != DraftStore::kForumFamily)
            fuzz::fail("a chat draft among the forum drafts", d.kind.toUtf8());
        (void)d.title();
        (void)d.content();
        (void)d.attachments();
        const auto opened = run(drafts.loadDraft(d.kind, d.key));
        if (forumOn && (!opened || *opened != d.meta))
            fuzz::fail("a listed draft does not open as itself", d.key.toUtf8());
    }
    const auto chatBefore = run(drafts.loadDraft(DraftStore::kChatScope, QStringLiteral("U7")));

    runVoid(drafts.saveDraft(DraftStore::kForumPostScope, QStringLiteral("p_1"), {{"title", "t"}}));
    if (forumOn) {
        const auto again = run(drafts.listForumDrafts());
        if (!again || std::none_of(again->begin(), again->end(), [](const SavedDraft &d) {
                return d.kind == DraftStore::kForumPostScope && d.key == QLatin1String("p_1");
            }))
            fuzz::fail("a saved forum draft is not listed");
    }
    fuzz::keepWritten(fuzz::preferences().filePath());
    runVoid(drafts.clear(DraftStore::kForumFamily));
    const auto cleared = run(drafts.listForumDrafts());
    if (cleared && !cleared->isEmpty())
        fuzz::fail("a forum draft outlived the clear", cleared->first().key.toUtf8());
    if (run(drafts.loadDraft(DraftStore::kChatScope, QStringLiteral("U7"))) != chatBefore)
        fuzz::fail("the forum clear changed a chat draft");
    return 0;
}
