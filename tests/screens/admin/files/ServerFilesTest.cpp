// SPDX-License-Identifier: GPL-3.0-or-later
// The server file page against the fake server: the summary, the owner filter (and what a
// filter that is no number does), refresh, the preview and force delete for every owner.
#include "../AdminFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/StorageEndpoints.h"
#include "endpoints/UserFileEndpoints.h"
#include "screens/admin/files/ServerFilesState.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Drives ServerFilesState against a fake server seeded with three files of two owners. A test
// signs in, builds the state with makeState, loads, and then compares the rows, the summary and
// the requests the server recorded. The confirm port is replaced, so a delete is answered by
// confirmAnswer and its question lands in asked. Signing in comes before makeState, and the
// returned pointer must outlive the use of state. The last test goes through the QML console
// instead and leaves state null.
class AdminServerFilesTest : public AdminTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the seeding below already needs the server and the user
        // IDs.
        AdminTest::SetUp();
        // The last argument is the reference count, shown later as "Refs: 2". The sizes add up to
        // 600 + 600 + 2048 = 3248 bytes, which the summary rounds to 3.2 KB.
        fake::OwnedFiles::own(*server, uid, "h1", "a.txt", 600, 2);
        fake::OwnedFiles::own(*server, uid, "h2", "b.txt", 600);
        fake::OwnedFiles::own(*server, rootUid, "h3", "c.png", 2048);
    }
    std::unique_ptr<ServerFilesState> makeState()
    {
        // Starts from the live ports and swaps just the dialog, so requests still travel to the
        // fake server.
        ServerFilesPorts ports = ServerFilesPorts::live();
        // The texts are taken by value, so the coroutine owns its copies. The lambda captures the
        // fixture, which has to outlive the state that holds it.
        ports.confirm = [this](QString title, QString message, QString, QString, bool) -> QCoro::Task<bool> {
            asked.append(title + QLatin1Char('|') + message);
            const bool answer = confirmAnswer;
            co_return answer;
        };
        auto made = std::make_unique<ServerFilesState>(std::move(ports));
        // A borrowed pointer for the helpers; ownership goes to the caller, and a second makeState
        // points it at the newer state.
        state = made.get();
        return made;
    }
    QStringList shownNames() const
    {
        QStringList out;
        for (int i = 0; i < state->model().rowCount(); ++i)
            out.append(state->model().data(state->model().index(i), ServerFileModel::NameRole).toString());
        return out;
    }
    // Counts from the start of the test, so the tests compare it with an earlier reading instead
    // of a fixed number.
    int listCalls() const { return int(server->requestsTo(QStringLiteral("/file/admin_get_all_files")).size()); }
    // A failed ASSERT leaves this helper, not the test that called it, so the checks after a
    // failed load still run.
    void load() { ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000)); }
    // Queues one reply for the list path. The next load uses it up, and the load after that gets
    // the server's own answer again.
    void script(const Json &reply)
    {
        fake::AccountDesk::of(*server).script["/file/admin_get_all_files"].push_back(fake::SecretReply::json(reply));
    }

    ServerFilesState *state = nullptr;
    QStringList asked;
    bool confirmAnswer = true;
};

} // namespace

TEST_F(AdminServerFilesTest, TheOwnerFilterNarrowsTheLoadedListAndItsSummary)
{
    signIn(Role::admin);
    auto files = makeState();
    load();
    // Without a filter the body is an empty object, with no target_uid key.
    EXPECT_EQ(sentBody(QStringLiteral("/file/admin_get_all_files")), Json::object());
    EXPECT_EQ(shownNames(), (QStringList{"a.txt", "b.txt", "c.png"}));
    EXPECT_EQ(state->summary(), QStringLiteral("Files: 3 · Users: 2 · Total: 3.2 KB"));
    EXPECT_EQ(state->model().data(state->model().index(0), ServerFileModel::SubtitleRole),
              QStringLiteral("Owner: alice (UID: %1) · 600 B · Refs: 2 · Uploads: 1").arg(uid));

    const int loads = listCalls();
    // Setting the text does not narrow the list yet; applyUidFilter does. The spaces around the
    // number are dropped.
    state->setUidText(QStringLiteral(" %1 ").arg(uid));
    state->applyUidFilter();
    EXPECT_EQ(shownNames(), (QStringList{"a.txt", "b.txt"}));
    // Two files of 600 bytes make 1200, or 1.2 KB.
    EXPECT_EQ(state->summary(), QStringLiteral("Files: 2 · Users: 1 · Total: 1.2 KB"));
    state->setUidText(QStringLiteral("999"));
    state->applyUidFilter();
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_EQ(state->emptyText(), QStringLiteral("No files found for UID 999"));
    // Both filters worked on the rows already loaded, so no request was added.
    EXPECT_EQ(listCalls(), loads);

    // Text that is no user ID leaves the filter and what it shows as they were, and says why.
    for (const char *typed : {"12a", "-3", "1.5", "1 2"}) {
        state->setUidText(QString::fromLatin1(typed));
        state->applyUidFilter();
        // 999 is left over from the last valid filter, which is also why the list stays empty
        // here.
        EXPECT_EQ(state->filterUid(), 999) << typed;
        EXPECT_EQ(state->filterError(), QStringLiteral("Enter a user ID made of digits only")) << typed;
        EXPECT_TRUE(shownNames().isEmpty()) << typed;
    }

    // Refresh with a filter asks the server for that owner's files.
    state->setUidText(QString::number(rootUid));
    // Applying comes before the load, since the request carries the applied filter and not the
    // text in the field.
    state->applyUidFilter();
    load();
    EXPECT_EQ(sentBody(QStringLiteral("/file/admin_get_all_files")), (Json{{"target_uid", rootUid}}));
    EXPECT_EQ(shownNames(), QStringList{"c.png"});

    // Clearing the field drops the filter and loads everything again; clearing it once more does not.
    const int before = listCalls();
    state->setUidText(QStringLiteral("  "));
    // Blank text drops the filter at once, without applyUidFilter, and the reload starts by
    // itself; hence the wait below.
    EXPECT_FALSE(state->filterUid());
    ASSERT_TRUE(waitUntil([&] { return listCalls() == before + 1 && shownNames().size() == 3; }, 15'000));
    EXPECT_EQ(sentBody(QStringLiteral("/file/admin_get_all_files")), Json::object());
    // The 4 is typed but not applied, so emptying the field finds no filter to drop and sends
    // nothing.
    state->setUidText(QStringLiteral("4"));
    state->setUidText(QString());
    EXPECT_EQ(listCalls(), before + 1);
}

TEST_F(AdminServerFilesTest, AForcedDeleteAsksFirstAndRemovesTheFileForEveryOwner)
{
    // A second owner of the same hash: the row for h1 now counts two uploads, while its references
    // stay at 2.
    fake::OwnedFiles::own(*server, adminUid, "h1", "a.txt", 600, 2);
    // Gives h1 real content on the server, so that the check for its stored path after the delete
    // has something to lose.
    fake::putFile(*server, "h1", {QByteArray("hello"), "a.txt"});
    signIn(Role::admin);
    auto files = makeState();
    load();
    EXPECT_EQ(state->model().data(state->model().index(0), ServerFileModel::SubtitleRole),
              QStringLiteral("Owner: alice (UID: %1) · 600 B · Refs: 2 · Uploads: 2").arg(uid));

    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->forceDeleteNow(0), 10'000));
    // Answering no stops the delete before a request leaves.
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/file/admin_force_delete_file")).isEmpty());
    EXPECT_EQ(asked.last(),
              QStringLiteral("Force Delete File|Permanently delete \"a.txt\" (owner: alice)?\n\nThis "
                             "removes the file from disk and database regardless of references."));
    confirmAnswer = true;
    ASSERT_TRUE(awaitVoid(state->forceDeleteNow(0), 15'000));
    // The hash alone is sent; no owner is named, because the file goes for both of them.
    EXPECT_EQ(sentBody(QStringLiteral("/file/admin_force_delete_file")), (Json{{"hash", "h1"}}));
    EXPECT_EQ(snackbar(), QStringLiteral("Force deleted: a.txt"));
    EXPECT_EQ(shownNames(), (QStringList{"b.txt", "c.png"}));
    EXPECT_TRUE(fake::storedFilePath(*server, "h1").isEmpty());
    // The stored file and the owners' lists are separate records on the fake server, so the lists
    // are looked through as well.
    for (const qint64 owner : {uid, adminUid})
        for (const Json &f : fake::UserFiles::of(*server).lists.value(owner))
            EXPECT_NE(f.value("hash", std::string()), "h1") << owner;

    // Row 0 is b.txt by now. The refusal must leave it in the list and say so in the snackbar.
    fake::AdminDesk::of(*server).refuseNext << QStringLiteral("/file/admin_force_delete_file");
    ASSERT_TRUE(awaitVoid(state->forceDeleteNow(0), 15'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Force delete failed"));
    EXPECT_EQ(shownNames(), (QStringList{"b.txt", "c.png"}));
}

TEST_F(AdminServerFilesTest, EntriesWithoutAnOwnerNameOrHashAreShownAndNeverSentBlank)
{
    signIn(Role::root);
    auto files = makeState();
    // Three gaps: an entry with neither hash nor owner, one with a hash and an owner but no name,
    // and one with just a hash and a size.
    script(Json::array({Json{{"file_name", "orphan"}, {"size", 10}}, Json{{"hash", "h9"}, {"uid", 77}, {"size", 20}},
                        Json{{"hash", "h8"}, {"size", 30}}}));
    load();
    const auto roleOf = [&](int row, int role) { return state->model().data(state->model().index(row), role); };
    EXPECT_EQ(roleOf(0, ServerFileModel::SubtitleRole),
              QStringLiteral("Owner: Unknown (UID: ?) · 10 B · Refs: 0 · Uploads: 0"));
    // The two entries without an owner count as one user beside 77, which makes 2; the sizes are
    // 10 + 20 + 30.
    EXPECT_EQ(state->summary(), QStringLiteral("Files: 3 · Users: 2 · Total: 60 B"));
    EXPECT_FALSE(roleOf(0, ServerFileModel::CanDeleteRole).toBool());
    EXPECT_TRUE(roleOf(1, ServerFileModel::CanDeleteRole).toBool());
    // Without a hash there is nothing to name in a request, so the call ends before the dialog is
    // even shown.
    ASSERT_TRUE(awaitVoid(state->forceDeleteNow(0), 10'000));
    EXPECT_TRUE(asked.isEmpty());
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->forceDeleteNow(1), 10'000));
    // The question falls back to the user ID when the owner's name is missing, and to "Unknown"
    // for the file name.
    EXPECT_TRUE(asked.last().contains(QStringLiteral("\"Unknown\" (owner: 77)")));

    const QVariantMap preview = state->preview(1);
    EXPECT_EQ(preview.value("title"), QStringLiteral("h9")); // a file without a name is named by its hash
    EXPECT_EQ(preview.value("attachment").toMap().value("hash"), QStringLiteral("h9"));
}

TEST_F(AdminServerFilesTest, AFailedOrUnreadableListIsAnErrorWithRetry)
{
    signIn(Role::admin);
    auto files = makeState();
    load();
    fake::AdminDesk::of(*server).refuseNext << QStringLiteral("/file/admin_get_all_files");
    load();
    EXPECT_EQ(state->error(), QStringLiteral("loadFailed"));
    // A single entry that is no object spoils the whole reply; the good entry beside it is not
    // shown as a partial list.
    script(Json::array({Json{{"hash", "a"}}, 3}));
    load();
    EXPECT_EQ(state->error(), QStringLiteral("loadFailed"));
    // The queued reply is used up, so this load succeeds and clears the error.
    load();
    EXPECT_TRUE(state->error().isEmpty());
    EXPECT_EQ(shownNames().size(), 3);

    // A plain user is stopped twice: the direct calls show that the server refuses, the new state
    // below that the page does not even ask.
    signIn(Role::user);
    EXPECT_FALSE(
        awaitTask(api::adminGetAllFiles(*AuthState::instance().uid(), *AuthState::instance().password(), std::nullopt),
                  10'000)
            .value());
    EXPECT_FALSE(
        awaitTask(api::adminForceDeleteFile(*AuthState::instance().uid(), *AuthState::instance().password(), "h2"),
                  10'000)
            .value());
    // Read after the direct calls, because the first of them also counts as a list request.
    const int before = listCalls();
    auto other = makeState();
    EXPECT_FALSE(state->staff());
    load();
    EXPECT_EQ(listCalls(), before);
}

TEST_F(AdminServerFilesTest, AGreatListReachesTheViewAChunkAtATimeAndADeleteMarksOnlyItsRow)
{
    Json many = Json::array();
    for (int i = 0; i < 450; ++i)
        many.push_back(Json{{"hash", "h" + std::to_string(i)}, {"file_name", "f" + std::to_string(i)}, {"uid", i % 7}});
    signIn(Role::admin);
    auto files = makeState();
    // The tester follows the model's signals and aborts the run on a broken row or index rule.
    QAbstractItemModelTester tester(state->files(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    script(many);
    load();
    // The count covers the whole list, including rows the view has not fetched yet.
    EXPECT_EQ(state->shownCount(), 450);
    // The view gets a chunk at a time, each on its own turn (the tester asks for more itself).
    EXPECT_LE(state->model().rowCount(), 2 * ServerFileModel::kChunk);
    QSignalSpy inserted(state->files(), &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The condition does work of its own: like a scrolling view, it fetches another chunk
            // at each poll until none is left.
            if (state->files()->canFetchMore({}))
                state->files()->fetchMore({});
            return !state->files()->canFetchMore({}) && state->model().rowCount() == 450;
        },
        10'000));
    // Without this the loop below would pass on an empty spy.
    ASSERT_FALSE(inserted.isEmpty());
    // The signal carries parent, first and last row. Both ends are included, so rows 5 to 9 make 9
    // - 5 + 1 = 5.
    for (const QList<QVariant> &range : inserted)
        EXPECT_LE(range[2].toInt() - range[1].toInt() + 1, ServerFileModel::kChunk);

    QSignalSpy changed(state->files(), &QAbstractItemModel::dataChanged);
    // A refused delete leaves the row in place, so its mark can be seen going on and off again.
    fake::AdminDesk::of(*server).refuseNext << QStringLiteral("/file/admin_force_delete_file");
    // The task is kept and not awaited yet, which lets the checks look at the row while the delete
    // is running.
    QCoro::Task<void> deleting = state->forceDeleteNow(3);
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }, 10'000));
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
    // The third signal argument lists the changed roles; naming just this one spares the view from
    // redrawing the rest of the row.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ServerFileModel::DeletingRole});
    EXPECT_TRUE(state->model().data(state->model().index(3), ServerFileModel::DeletingRole).toBool());
    ASSERT_TRUE(awaitVoid(std::move(deleting), 15'000));
    // The second change takes the mark off again after the refusal.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(state->model().data(state->model().index(3), ServerFileModel::DeletingRole).toBool());
}

TEST_F(AdminServerFilesTest, TheConsoleOpensThePageWhosePreviewShowsTheFileCard)
{
    signIn(Role::admin);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
AdminConsoleHome { width: 900; height: 700 }
)")) << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("adminTile_files")) != nullptr; }, 10'000));
    h.click(QStringLiteral("adminTile_files"));
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("adminFileRow")).size() == 3; }, 15'000));
    EXPECT_EQ(h.find(QStringLiteral("adminFilesSummary"))->property("text"),
              QStringLiteral("Files: 3 · Users: 2 · Total: 3.2 KB"));
    h.click(QStringLiteral("adminFilesBack"));
    // Waits until the page has left the item tree, so the next click builds a new one.
    ASSERT_TRUE(waitUntil([&] { return !h.find(QStringLiteral("adminFileManagementScreen")); }, 10'000));

    // Opened again, the page loads afresh; a row's preview shows the file card.
    const int loads = listCalls();
    h.click(QStringLiteral("adminTile_files"));
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("adminFileRow")).size() == 3; }, 15'000));
    // Opening the page costs exactly one list request.
    EXPECT_EQ(listCalls(), loads + 1);
    // The third row is c.png, the file with hash h3.
    h.click(h.findAll(QStringLiteral("adminFilePreview")).at(2));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("adminFilePreviewCard")) != nullptr; }, 10'000));
    EXPECT_EQ(h.findVisible(QStringLiteral("adminFilePreviewCard"))->property("attachment").toMap().value("hash"),
              QStringLiteral("h3"));
}
