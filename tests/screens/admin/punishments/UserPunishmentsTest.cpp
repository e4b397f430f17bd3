// SPDX-License-Identifier: GPL-3.0-or-later
// The punishments sheet against the fake server: the records with their kind, expiry and state,
// adding one (with a duration or permanent), revoking, and the refusals by role.
#include "../AdminFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/admin/punishments/UserPunishmentsState.h"

#include <QAbstractItemModelTester>

using namespace pm;
using namespace pm::test;

namespace {

// Drives UserPunishmentsState against the punishments kept by the fake server. A test puts records
// there with record or creates them through the form, then awaits loadNow, addNow or revokeNow and
// compares the rows, the snackbar and the body that was sent. Signing in comes before makeState,
// because the role decides what the state may do. The pointer returned by makeState owns the
// state, and state merely borrows it. The last test loads the QML sheet, which brings its own
// state.
class UserPunishmentsTest : public AdminTest {
protected:
    std::unique_ptr<UserPunishmentsState> makeState(qint64 target)
    {
        auto made = std::make_unique<UserPunishmentsState>();
        // The target is set before a test can load, since both the list and the create request
        // carry it as target_uid.
        made->setUid(target);
        state = made.get();
        return made;
    }
    // Writes straight into the server's list, past the create endpoint, so it can store kinds and
    // times the form would not send. No expiry means permanent. The returned reference points into
    // that list, so read it before adding another record.
    fake::FakePunishment &record(QString kind, std::optional<qint64> expires, bool active, QString reason = "r")
    {
        fake::AccountDesk &desk = fake::AccountDesk::of(*server);
        fake::FakePunishment p;
        p.id = desk.nextPunishmentId++;
        p.uid = uid;
        p.kind = std::move(kind);
        p.reason = std::move(reason);
        p.expiresAt = expires;
        p.active = active;
        desk.punishments.append(p);
        return desk.punishments.last();
    }
    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < state->model().rowCount(); ++i)
            out.append(state->model().data(state->model().index(i), PunishmentListModel::TitleRole).toString());
        return out;
    }
    Json createBody() const { return sentBody(QStringLiteral("/punishment/create")); }

    UserPunishmentsState *state = nullptr;
};

// Uses the machine's time zone, as the sheet's dates do. Second 0 is 1970-01-01 in UTC but
// 1969-12-31 west of it, so a fixed text would fail on some machines.
QString localDay(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TEST_F(UserPunishmentsTest, TheRecordsShowTheirKindExpiryAndWhetherTheyStillHold)
{
    record("mute", 1'741'305'600, true, "spam");
    // A kind the sheet does not know is shown as "Warning".
    record("shout", std::nullopt, false);
    // An expiry of 0 is a real date and must not be taken for "no expiry"; the title below shows a
    // day, not "Permanent".
    record("ban", 0, true);
    signIn(Role::admin);
    auto sheet = makeState(uid);
    QAbstractItemModelTester tester(state->punishments(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The state counts as loading before the first answer, so an empty list is not mistaken for a
    // clean record.
    EXPECT_TRUE(state->loading());
    ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000));
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(sentBody(QStringLiteral("/punishment/list")), (Json{{"target_uid", uid}}));
    EXPECT_EQ(titles(),
              (QStringList{"Mute · " + localDay(1'741'305'600), "Warning · Permanent", "Ban · " + localDay(0)}));
    const auto active = [&](int row) {
        return state->model().data(state->model().index(row), PunishmentListModel::ActiveRole).toBool();
    };
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1));
}

TEST_F(UserPunishmentsTest, AddingSendsTheTrimmedReasonAndADurationOnlyWhenOneIsChosen)
{
    signIn(Role::admin);
    auto sheet = makeState(uid);
    ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000));
    // Spaces alone count as no reason; the form refuses them itself and sends nothing.
    state->setReason(QStringLiteral("   "));
    ASSERT_TRUE(awaitVoid(state->addNow(), 10'000));
    EXPECT_EQ(snackbar(), QStringLiteral("A reason is required"));
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/punishment/create")).isEmpty());

    state->setReason(QStringLiteral("  flooding "));
    ASSERT_TRUE(awaitVoid(state->addNow(), 15'000));
    // Kind and duration were not set, so these are the defaults: a warning for 604800 seconds,
    // which is 7 × 86400, or seven days.
    EXPECT_EQ(createBody(),
              (Json{{"target_uid", uid}, {"kind", "warn"}, {"reason", "flooding"}, {"duration_seconds", 604800}}));
    EXPECT_EQ(snackbar(), QStringLiteral("Punishment applied"));
    EXPECT_TRUE(state->reason().isEmpty());
    // The new record is already in the list when addNow finishes.
    EXPECT_EQ(state->model().rowCount(), 1);

    state->setKind(QStringLiteral("ban"));
    // -1 stands for permanent. It stays inside the form: the request below has no duration_seconds
    // key at all.
    state->setDuration(-1);
    state->setReason(QStringLiteral("abuse"));
    ASSERT_TRUE(awaitVoid(state->addNow(), 15'000));
    EXPECT_EQ(createBody(), (Json{{"target_uid", uid}, {"kind", "ban"}, {"reason", "abuse"}}));
    // Success clears the reason but keeps the kind and the duration for the next entry.
    EXPECT_EQ(state->kind(), QStringLiteral("ban"));
    EXPECT_EQ(state->duration(), -1);
    EXPECT_EQ(titles().last(), QStringLiteral("Ban · Permanent"));
}

TEST_F(UserPunishmentsTest, RevokingEndsAPunishmentAndARefusalSaysSo)
{
    // Copies the ID at once instead of holding on to the reference.
    const qint64 mine = record("mute", std::nullopt, true).id;
    signIn(Role::admin);
    auto sheet = makeState(uid);
    ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000));
    ASSERT_TRUE(awaitVoid(state->revokeNow(mine), 15'000));
    EXPECT_EQ(sentBody(QStringLiteral("/punishment/revoke")), (Json{{"punishment_id", mine}}));
    EXPECT_FALSE(fake::AccountDesk::of(*server).punishments[0].active);
    // A revoked record keeps its row and merely turns inactive.
    EXPECT_FALSE(state->model().data(state->model().index(0), PunishmentListModel::ActiveRole).toBool());
    ASSERT_TRUE(awaitVoid(state->revokeNow(mine), 15'000)); // already ended
    EXPECT_EQ(snackbar(), QStringLiteral("Failed to revoke punishment"));
    // A refusal must release the busy flag too, or the sheet would stay blocked.
    EXPECT_FALSE(state->busy());
}

TEST_F(UserPunishmentsTest, TheServerRefusesWhatTheCallerMayNotDo)
{
    // An admin cannot punish root or themselves; a refused create keeps the form.
    signIn(Role::admin);
    // The signed-in admin is adminUid, so the second round is the attempt on oneself.
    for (const qint64 target : {rootUid, adminUid}) {
        // Lives for one round; after the loop state points at nothing until makeState runs again
        // below.
        auto sheet = makeState(target);
        state->setReason(QStringLiteral("why"));
        ASSERT_TRUE(awaitVoid(state->addNow(), 15'000));
        EXPECT_EQ(snackbar(), QStringLiteral("Operation failed")) << target;
        EXPECT_EQ(state->reason(), QStringLiteral("why"));
    }
    EXPECT_TRUE(fake::AccountDesk::of(*server).punishments.isEmpty());
    // A list the server does not hand over is an error with Retry, not an empty record.
    fake::AccountDesk::of(*server).script["/punishment/list"].push_back(
        fake::SecretReply::json(Json{{"punishments", Json::array({Json{{"id", "seven"}}})}}));
    // The queued reply gives an ID as text, which makes the list unreadable. It serves one load,
    // so the second one succeeds and clears the error.
    auto sheet = makeState(uid);
    ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000));
    EXPECT_EQ(state->error(), QStringLiteral("loadFailed"));
    ASSERT_TRUE(awaitVoid(state->loadNow(), 15'000));
    EXPECT_TRUE(state->error().isEmpty());
}

TEST_F(UserPunishmentsTest, APlainUserSeesNoAccessAndSendsNothing)
{
    signIn(Role::user);
    auto sheet = makeState(adminUid);
    EXPECT_FALSE(state->staff());
    ASSERT_TRUE(awaitVoid(state->loadNow(), 10'000));
    // A valid reason, so it is the role and not the empty form that stops addNow.
    state->setReason(QStringLiteral("x"));
    ASSERT_TRUE(awaitVoid(state->addNow(), 10'000));
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/punishment/list")).isEmpty());
    EXPECT_TRUE(server->requestsTo(QStringLiteral("/punishment/create")).isEmpty());
}

TEST_F(UserPunishmentsTest, TheSheetListsRowsWithRevokeOrInactiveAndTheForm)
{
    record("mute", std::nullopt, true);
    record("warn", std::nullopt, false);
    signIn(Role::root);
    QmlHarness h(QmlHarness::Animations::Off);
    // The sheet gets its user through the uid property; arg puts the number in place of %1.
    ASSERT_TRUE(h.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
UserPunishmentsSheet { width: 600; height: 700; uid: %1; username: "alice" }
)")
                               .arg(uid)
                               .toUtf8()))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findAll(QStringLiteral("punishmentRow")).size() == 2; }, 15'000));
    EXPECT_EQ(h.root()->property("title"), QStringLiteral("Punishments · alice"));
    ASSERT_TRUE(h.waitFrames());
    // The inactive row has a revoke item as well, so the count does not tell what is on screen;
    // the visible lookups below do.
    EXPECT_EQ(h.findAll(QStringLiteral("punishmentRevoke")).size(), 2);
    EXPECT_TRUE(h.findVisible(QStringLiteral("punishmentRevoke")));
    EXPECT_TRUE(h.findVisible(QStringLiteral("punishmentInactive")));
    // The sheet marks the same defaults that addNow sends when nothing was chosen.
    EXPECT_TRUE(h.find(QStringLiteral("punishKind_warn"))->property("selected").toBool());
    EXPECT_TRUE(h.find(QStringLiteral("punishDuration_604800"))->property("selected").toBool());
    h.click(QStringLiteral("punishDuration_-1"));
    // The state is read from the sheet's own property, because makeState was not called here and
    // the fixture's pointer is null.
    EXPECT_EQ(h.root()->property("punish").value<UserPunishmentsState *>()->duration(), -1);
}
