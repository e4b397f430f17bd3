// SPDX-License-Identifier: GPL-3.0-or-later
// The group management page against the fake server: what each rank sees and may do, the
// switches while their change is on its way, the picture and its versions, invitations, join
// requests, transfer, leaving and dissolving, and the server's own refusals by rank.
#include "GroupsFixture.h"
#include "services/api/GroupsApi.h"

namespace pm::test {
namespace {

class GroupManagementTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        bob = addUser(QStringLiteral("bob"));
        carol = addUser(QStringLiteral("carol"));
    }
    qint64 bob = 0;
    qint64 carol = 0;
};

struct RankCase {
    const char *name;
    const char *aliceRole; // "" : not in the group
    std::optional<int> rank;
    bool owner;
    bool requestsLoaded;
    bool menus;
    bool asksInvitationMessage;
};

TEST_F(GroupManagementTest, EachRankSeesAndMayDoItsOwnPart)
{
    const RankCase cases[] = {
        {"no rank", "", std::nullopt, false, false, false, true},
        {"member", "member", 0, false, false, false, true},
        {"admin", "admin", 1, false, true, false, false},
        {"owner", "owner", 2, true, true, true, false},
    };
    for (const RankCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 owner = QByteArray(c.aliceRole) == "owner" ? uid() : bob;
        const qint64 gid = group(owner, QStringLiteral("Review group"), {{carol, QStringLiteral("member")}},
                                 Json{{"require_review", true}, {"public_messages", true}});
        if (QByteArray(c.aliceRole) == "member" || QByteArray(c.aliceRole) == "admin")
            fake::addGroupMember(server(), gid, uid(), QString::fromLatin1(c.aliceRole));
        const qint64 dave = addUser(QStringLiteral("dave") + QString::number(gid));
        ASSERT_EQ(fake::joinGroupAs(server(), gid, dave, QStringLiteral("  let me in  ")).value("pending", false),
                  true);
        server().clearLog();

        auto state = manage(gid);
        ASSERT_FALSE(state->loadFailed());
        EXPECT_EQ(state->myRoleRank(), c.rank);
        EXPECT_EQ(state->isOwner(), c.owner) << "settings, features, transfer and dissolve";
        EXPECT_EQ(callsTo("/group/join_requests"), c.requestsLoaded ? 1 : 0);
        EXPECT_EQ(state->showJoinRequests(), c.requestsLoaded);
        if (c.requestsLoaded) {
            ASSERT_EQ(state->joinRequests()->rowCount(), 1);
            EXPECT_EQ(roleText(*state->joinRequests(), 0, "subtitle"),
                      QStringLiteral("Direct join request\nlet me in"));
        }
        const QStringList menus = column(*state->members(), "hasMenu");
        const QStringList titles = column(*state->members(), "title");
        for (int i = 0; i < menus.size(); ++i) {
            const bool own = titles.at(i).endsWith(QStringLiteral(" (me)"));
            EXPECT_EQ(menus.at(i) == QStringLiteral("true"), c.menus && !own) << titles.at(i).toStdString();
        }

        // Inviting asks for a note only where review applies to this rank.
        prompts.clear();
        const qint64 erin = addUser(QStringLiteral("erin") + QString::number(gid));
        answers = {QString::number(erin), QStringLiteral(" please ")};
        ASSERT_TRUE(awaitVoid(state->runInviteMember(), 20'000));
        EXPECT_EQ(prompts.size(), c.asksInvitationMessage ? 2 : 1);
        if (c.asksInvitationMessage) {
            EXPECT_EQ(lastBody("/group/invite").value("message", std::string()), "please");
            // An outsider's invitation is the server's to refuse.
            EXPECT_EQ(snackbar(),
                      c.rank ? QStringLiteral("Invitation sent, pending review")
                             : QStringLiteral("Invitation failed. Make sure the user exists and is your friend"));
        } else {
            EXPECT_FALSE(lastBody("/group/invite").contains("message"));
            EXPECT_EQ(snackbar(), QStringLiteral("Invited to group"));
        }

        // The owner's leave is refused here, with no question and no request.
        asked.clear();
        confirmAnswer = false;
        ASSERT_TRUE(awaitVoid(state->runLeaveGroup(), 20'000));
        if (c.owner) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(snackbar(), QStringLiteral("Transfer ownership before leaving the group"));
        } else {
            EXPECT_EQ(asked, QStringList{QStringLiteral("Leave Group")});
        }
        EXPECT_EQ(callsTo("/group/leave"), 0);
        confirmAnswer = true;

        // The picture: managers only.
        picker->chosen = pictureFile(QStringLiteral("p.png"));
        picker->asked = 0;
        ASSERT_TRUE(awaitVoid(state->runUploadAvatar(), 20'000));
        if (c.rank.value_or(0) < 1) {
            EXPECT_EQ(snackbar(), QStringLiteral("Only owner or admin can change group avatar"));
            EXPECT_EQ(picker->asked, 0);
        } else {
            EXPECT_EQ(snackbar(), QStringLiteral("Group avatar updated"));
        }
    }
}

TEST_F(GroupManagementTest, ASwitchMovesAtOnceWaitsDisabledAndGoesBackWhenRefused)
{
    const qint64 gid = group(uid(), QStringLiteral("Switches"), {{bob, QStringLiteral("member")}});
    auto state = manage(gid);
    ASSERT_TRUE(state->isOwner());
    ASSERT_TRUE(state->switchOn(QStringLiteral("allow_direct_join")));
    ASSERT_FALSE(state->switchOn(QStringLiteral("require_review")));

    // A slow answer: the switch shows the new place and is disabled meanwhile; another key works.
    fake::setGroupSettingsFaults(server(), 0, 400);
    state->toggleSetting(QStringLiteral("require_review"), true);
    EXPECT_TRUE(state->switchOn(QStringLiteral("require_review")));
    EXPECT_TRUE(state->isPending(QStringLiteral("require_review")));
    state->toggleSetting(QStringLiteral("require_review"), false);
    state->toggleSetting(QStringLiteral("allow_direct_join"), false);
    EXPECT_TRUE(state->isPending(QStringLiteral("allow_direct_join")));
    EXPECT_FALSE(state->switchOn(QStringLiteral("allow_direct_join")));
    ASSERT_TRUE(settle(*state));
    EXPECT_EQ(callsTo("/group/update_settings"), 2) << "no key sends twice while it is pending";
    const Json first = server().requestsTo(QStringLiteral("/group/update_settings")).first().inner.value();
    EXPECT_EQ(first.begin().key(), "gid");
    EXPECT_EQ(fake::groupSettings(server(), gid).value("require_review", false), true);
    EXPECT_EQ(fake::groupSettings(server(), gid).value("allow_direct_join", true), false);
    EXPECT_EQ(callsTo("/group/members"), 1) << "a switch does not reload";

    // Refused: back to the old place with the message.
    fake::setGroupSettingsFaults(server(), 100, 0);
    ASSERT_TRUE(awaitVoid(state->runToggleSetting(QStringLiteral("public_messages"), true), 20'000));
    EXPECT_FALSE(state->switchOn(QStringLiteral("public_messages")));
    EXPECT_FALSE(state->isPending(QStringLiteral("public_messages")));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
}

TEST_F(GroupManagementTest, EssenceIsOnWhenTheGroupSaysNothingAndAFailedChangeShowsItOnAgain)
{
    const qint64 gid = group(uid(), QStringLiteral("Essence"));
    auto state = manage(gid);
    // The server's settings without the key.
    Json &g = server().state().table(QStringLiteral("groups"))[std::to_string(gid)];
    g.erase("essence_enabled");
    ASSERT_TRUE(state->switchOn(QStringLiteral("essence_enabled")));
    fake::setGroupSettingsFaults(server(), 100, 0);
    ASSERT_TRUE(awaitVoid(state->runToggleSetting(QStringLiteral("essence_enabled"), false), 20'000));
    EXPECT_EQ(lastBody("/group/update_settings").value("essence_enabled", true), false);
    EXPECT_TRUE(state->switchOn(QStringLiteral("essence_enabled")));
}

TEST_F(GroupManagementTest, TextsAreSavedTrimmedAndReloadWithThePlaceholderWhenBlank)
{
    const qint64 gid = group(uid(), QStringLiteral("Texts"), {}, Json{{"introduction", "old"}});
    auto state = manage(gid);
    answers = {QStringLiteral("   ")};
    ASSERT_TRUE(awaitVoid(state->runEditText(QStringLiteral("introduction")), 20'000));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first().value(QStringLiteral("initialText")).toString(), QStringLiteral("old"));
    EXPECT_EQ(prompts.first().value(QStringLiteral("maxLines")).toInt(), 6);
    EXPECT_EQ(snackbar(), QStringLiteral("Group introduction updated"));
    EXPECT_EQ(lastBody("/group/update_settings").value("introduction", std::string("-")), "");
    ASSERT_TRUE(settle(*state));
    EXPECT_EQ(state->introduction(), QString());

    answers = {QStringLiteral(" Welcome ")};
    ASSERT_TRUE(awaitVoid(state->runEditText(QStringLiteral("enter_hint")), 20'000));
    EXPECT_EQ(prompts.last().value(QStringLiteral("maxLines")).toInt(), 3);
    EXPECT_EQ(snackbar(), QStringLiteral("Join hint updated"));
    ASSERT_TRUE(settle(*state));
    EXPECT_EQ(state->enterHint(), QStringLiteral("Welcome"));

    // A cancelled dialog sends nothing.
    const qsizetype before = callsTo("/group/update_settings");
    answers = {std::nullopt};
    ASSERT_TRUE(awaitVoid(state->runEditText(QStringLiteral("enter_hint")), 20'000));
    EXPECT_EQ(callsTo("/group/update_settings"), before);
}

TEST_F(GroupManagementTest, AnInvitationFindsTheUserByIdOrNameAndSaysWhatCameBack)
{
    const qint64 gid = group(uid(), QStringLiteral("Invites"));
    auto state = manage(gid);
    struct Case {
        const char *entry;
        const char *snackbar;
        bool lookedUp;
    };
    const Case cases[] = {
        {"carol", "Invited to group", true},
        {"nobody-here", "User not found", true},
        {"999999", "Invitation failed. Make sure the user exists and is your friend", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        server().clearLog();
        answers = {QString::fromLatin1(c.entry)};
        ASSERT_TRUE(awaitVoid(state->runInviteMember(), 20'000));
        EXPECT_EQ(snackbar(), QString::fromLatin1(c.snackbar));
        EXPECT_EQ(server().count(QStringLiteral("/auth/username/") + QString::fromLatin1(c.entry)) > 0
                      || callsTo("/auth/username") > 0 || !c.lookedUp,
                  true);
    }
    ASSERT_TRUE(settle(*state));
    EXPECT_EQ(fake::groupRole(server(), gid, carol), QStringLiteral("member"));
}

TEST_F(GroupManagementTest, AdminRolesRemovalsAndRequestsReloadSilently)
{
    const qint64 gid = group(uid(), QStringLiteral("Roles"), {{bob, QStringLiteral("member")}},
                             Json{{"require_review", true}});
    ASSERT_EQ(fake::joinGroupAs(server(), gid, carol).value("pending", false), true);
    auto state = manage(gid);
    ASSERT_EQ(state->joinRequests()->rowCount(), 1);
    const qint64 rid = state->joinRequests()->index(0, 0).data(GroupJoinRequestRows::RidRole).toLongLong();

    ASSERT_TRUE(awaitVoid(state->runToggleAdmin(bob, false), 20'000));
    EXPECT_EQ(lastBody("/group/add_admin").value("added", qint64(0)), bob);
    EXPECT_EQ(fake::groupRole(server(), gid, bob), QStringLiteral("admin"));
    EXPECT_FALSE(state->loading()) << "a silent load keeps the list";
    ASSERT_TRUE(settle(*state));
    ASSERT_TRUE(awaitVoid(state->runToggleAdmin(bob, true), 20'000));
    EXPECT_EQ(lastBody("/group/remove_admin").value("removed", qint64(0)), bob);

    ASSERT_TRUE(awaitVoid(state->runHandleJoinRequest(rid, true), 20'000));
    EXPECT_EQ(fake::groupRole(server(), gid, carol), QStringLiteral("member"));
    EXPECT_EQ(state->joinRequests()->rowCount(), 0);
    EXPECT_EQ(state->members()->rowCount(), 3);

    ASSERT_TRUE(awaitVoid(state->runRemoveMember(carol), 20'000));
    EXPECT_EQ(state->members()->rowCount(), 2);

    // A refused change says so and keeps the list.
    ASSERT_TRUE(awaitVoid(state->runRemoveMember(carol), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    EXPECT_EQ(state->members()->rowCount(), 2);
}

TEST_F(GroupManagementTest, TransferGoesThroughThePickerAndTheQuestion)
{
    // Alone in the group: nobody to pick.
    const qint64 alone = group(uid(), QStringLiteral("Alone"));
    auto lonely = manage(alone);
    int pickerShown = 0;
    QObject::connect(lonely.get(), &GroupManagementState::ownerPickRequested, [&] { ++pickerShown; });
    ASSERT_TRUE(awaitVoid(lonely->runPickNewOwner(), 20'000));
    EXPECT_EQ(pickerShown, 0);

    const qint64 gid = group(uid(), QStringLiteral("Transfer"), {{bob, QStringLiteral("member")}});
    auto state = manage(gid);
    QVariantList offered;
    QObject::connect(state.get(), &GroupManagementState::ownerPickRequested, state.get(),
                     [&, s = state.get()](const QVariantList &candidates) {
                         offered = candidates;
                         QMetaObject::invokeMethod(
                             s, [s, this] { s->answerOwner(bob); }, Qt::QueuedConnection);
                     });
    confirmAnswer = false;
    ASSERT_TRUE(awaitVoid(state->runPickNewOwner(), 20'000));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().toMap().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("UID ") + QString::number(bob));
    EXPECT_EQ(asked.last(), QStringLiteral("Transfer Ownership"));
    EXPECT_EQ(callsTo("/group/transfer_owner"), 0) << "not confirmed";

    confirmAnswer = true;
    ASSERT_TRUE(awaitVoid(state->runPickNewOwner(), 20'000));
    EXPECT_EQ(fake::groupRole(server(), gid, bob), QStringLiteral("owner"));
    EXPECT_EQ(state->myRoleRank(), std::optional<int>(1));
    EXPECT_FALSE(state->isOwner()) << "the owner's parts go once the reply shows the new roles";
}

TEST_F(GroupManagementTest, LeavingAndDissolvingRemoveTheRoomAndGoToTheChats)
{
    const qint64 left = group(bob, QStringLiteral("To leave"), {{uid(), QStringLiteral("member")}});
    const qint64 dissolved = group(uid(), QStringLiteral("To dissolve"), {{bob, QStringLiteral("member")}});
    chats().setChatList(uid(),
                        Json::array({fake::ChatRooms::groupEntry(left, QStringLiteral("To leave")),
                                     fake::ChatRooms::groupEntry(dissolved, QStringLiteral("To dissolve"))}));
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    ASSERT_TRUE(hasRoom(QStringLiteral("G%1").arg(left)));
    router->go(QStringLiteral("/chat/G%1").arg(left));

    auto leaving = manage(left);
    int closed = 0;
    QObject::connect(leaving.get(), &GroupManagementState::closeRequested, [&] { ++closed; });
    ASSERT_TRUE(awaitVoid(leaving->runLeaveGroup(), 20'000));
    EXPECT_FALSE(hasRoom(QStringLiteral("G%1").arg(left)));
    EXPECT_EQ(router->location(), QStringLiteral("/chat"));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(fake::groupRole(server(), left, uid()).isEmpty());

    router->go(QStringLiteral("/chat/G%1").arg(dissolved));
    auto dissolving = manage(dissolved);
    ASSERT_TRUE(awaitVoid(dissolving->runDissolveGroup(), 20'000));
    EXPECT_EQ(asked.last(), QStringLiteral("Dissolve Group"));
    EXPECT_EQ(snackbar(), QStringLiteral("Group dissolved"));
    EXPECT_FALSE(hasRoom(QStringLiteral("G%1").arg(dissolved)));
    EXPECT_EQ(router->location(), QStringLiteral("/chat"));
    EXPECT_TRUE(fake::groupMemberUids(server(), dissolved).isEmpty());
}

TEST_F(GroupManagementTest, ANewPictureRaisesTheVersionOfEveryAvatarAddress)
{
    const qint64 gid = group(uid(), QStringLiteral("Pictures"), {{bob, QStringLiteral("member")}});
    Json entry = fake::ChatRooms::groupEntry(gid, QStringLiteral("Pictures"));
    entry["avatar"] = (server().httpUrl() + QStringLiteral("/avatar/get_avatar/group/%1").arg(gid)).toStdString();
    chats().setChatList(uid(), Json::array({entry}));
    ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    auto state = manage(gid);
    EXPECT_TRUE(state->avatarUrl().endsWith(QStringLiteral("/avatar/get_avatar/group/%1?v=0").arg(gid)));

    picker->chosen = pictureFile(QStringLiteral("group.png"));
    ASSERT_TRUE(awaitVoid(state->runUploadAvatar(), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Group avatar updated"));
    EXPECT_EQ(fake::groupAvatarVersion(server(), gid), 1);
    ASSERT_TRUE(settle(*state));
    EXPECT_TRUE(state->avatarUrl().endsWith(QStringLiteral("?v=1")));
    for (const QString &url : column(*state->members(), "avatarUrl"))
        EXPECT_TRUE(url.endsWith(QStringLiteral("?v=1"))) << url.toStdString();
    // The chat list's room carries a new version stamp too.
    const auto room = std::find_if(data().rooms().cbegin(), data().rooms().cend(),
                                   [&](const ChatRoomSummary &r) { return r.key == QStringLiteral("G%1").arg(gid); });
    ASSERT_NE(room, data().rooms().cend());
    ASSERT_TRUE(room->avatarUrl.has_value());
    EXPECT_TRUE(room->avatarUrl->contains(QStringLiteral("v="))) << room->avatarUrl->toStdString();
}

TEST_F(GroupManagementTest, APictureThatIsTooLargeOrNoPictureIsRefusedBeforeItIsSent)
{
    const qint64 gid = group(uid(), QStringLiteral("Checked pictures"));
    server().info()["max_file_size"] = 200;
    PmApiClient::instance().clearCachedServerState();
    auto state = manage(gid);
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"not a picture", textFile(QStringLiteral("fake.png"), QByteArray(64, 'x'))},
        {"larger than the limit", pictureFile(QStringLiteral("big.png"), 400)},
        {"gone", QDir::homePath() + QStringLiteral("/missing.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker->chosen = c.path;
        ASSERT_TRUE(awaitVoid(state->runUploadAvatar(), 20'000));
        EXPECT_EQ(snackbar(), QStringLiteral("Cannot read file"));
    }
    EXPECT_EQ(callsTo("/avatar/upload_group_avatar"), 0);

    // A cancelled pick says nothing.
    SnackbarService::instance().show(QString());
    picker->chosen.reset();
    ASSERT_TRUE(awaitVoid(state->runUploadAvatar(), 20'000));
    EXPECT_EQ(snackbar(), QString());
}

// The server refuses by rank whatever the page hides; the page says so and keeps its state.
TEST_F(GroupManagementTest, TheServerRefusesWhatTheRankMayNotDo)
{
    const QString pw = *AuthState::instance().password();
    struct Call {
        const char *name;
        const char *aliceRole;
        std::function<QCoro::Task<bool>(qint64 gid, qint64 rid)> call;
    };
    const Call calls[] = {
        {"settings by a member", "member",
         [&](qint64 gid, qint64) {
             return api::updateGroupSettings(uid(), pw, gid, Json{{"require_review", false}});
         }},
        {"an admin removing an admin", "admin",
         [&](qint64 gid, qint64) { return api::removeGroupMember(uid(), pw, gid, carol); }},
        {"an admin removing the owner", "admin",
         [&](qint64 gid, qint64) { return api::removeGroupMember(uid(), pw, gid, bob); }},
        {"transfer by an admin", "admin",
         [&](qint64 gid, qint64) { return api::transferGroupOwner(uid(), pw, gid, carol); }},
        {"dissolve by an admin", "admin", [&](qint64 gid, qint64) { return api::deleteGroup(uid(), pw, gid); }},
        {"admin change by an admin", "admin",
         [&](qint64 gid, qint64) { return api::setGroupAdmin(uid(), pw, gid, carol, false); }},
        {"a member answering a request", "member",
         [&](qint64, qint64 rid) { return api::handleJoinRequest(uid(), pw, rid, true); }},
        {"an outsider leaving", "", [&](qint64 gid, qint64) { return api::leaveGroup(uid(), pw, gid); }},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        const qint64 gid = group(bob, QStringLiteral("Ranks"), {{carol, QStringLiteral("admin")}},
                                 Json{{"require_review", true}});
        if (QByteArray(c.aliceRole) != "")
            fake::addGroupMember(server(), gid, uid(), QString::fromLatin1(c.aliceRole));
        const qint64 dave = addUser(QStringLiteral("dave") + QString::number(gid));
        fake::joinGroupAs(server(), gid, dave);
        const qint64 rid = fake::groupJoinRequests(server()).back().value("rid", qint64(0));
        EXPECT_FALSE(awaitTask(c.call(gid, rid)).value_or(true));
        EXPECT_EQ(fake::groupRole(server(), gid, bob), QStringLiteral("owner"));
        EXPECT_EQ(fake::groupRole(server(), gid, carol), QStringLiteral("admin"));
        EXPECT_EQ(fake::groupRole(server(), gid, uid()), QString::fromLatin1(c.aliceRole));
        EXPECT_TRUE(fake::groupRole(server(), gid, dave).isEmpty());
        EXPECT_EQ(fake::groupSettings(server(), gid).value("require_review", false), true);
    }

    // Past the hidden switch: the member's page shows the failure and its old position.
    const qint64 gid = group(bob, QStringLiteral("Member page"), {{uid(), QStringLiteral("member")}},
                             Json{{"require_review", true}});
    fake::joinGroupAs(server(), gid, carol);
    const qint64 rid = fake::groupJoinRequests(server()).back().value("rid", qint64(0));
    auto state = manage(gid);
    ASSERT_EQ(state->myRoleRank(), std::optional<int>(0));
    ASSERT_TRUE(awaitVoid(state->runToggleSetting(QStringLiteral("require_review"), false), 20'000));
    EXPECT_TRUE(state->switchOn(QStringLiteral("require_review")));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
    SnackbarService::instance().show(QString());
    ASSERT_TRUE(awaitVoid(state->runHandleJoinRequest(rid, true), 20'000));
    EXPECT_EQ(snackbar(), QStringLiteral("Operation failed, please retry"));
}

TEST_F(GroupManagementTest, ALoadThatCannotBeReadShowsTheErrorUntilRetry)
{
    const qint64 gid = group(uid(), QStringLiteral("Broken"));
    server().secretRoute(QStringLiteral("/group/members"), [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"settings", "not a map"}, {"members", Json::array()}});
    });
    auto state = manage(gid);
    EXPECT_TRUE(state->loadFailed());
    EXPECT_TRUE(logged(QStringLiteral("GroupManagement load failed")));
    // A missing reply is no error: the page shows an empty list.
    server().secretRoute(QStringLiteral("/group/members"),
                         [](const fake::SecretCall &) { return fake::SecretReply::plain("", 500); });
    ASSERT_TRUE(awaitVoid(state->runLoad(false), 20'000));
    EXPECT_FALSE(state->loadFailed());
    EXPECT_EQ(state->members()->rowCount(), 0);
}

TEST_F(GroupManagementTest, AnswersForAClosedPageAreDropped)
{
    const qint64 gid = group(uid(), QStringLiteral("Closing"));
    fake::setGroupSettingsFaults(server(), 100, 300);
    auto state = manage(gid);
    state->toggleSetting(QStringLiteral("public_messages"), true);
    state->load(true);
    state.reset();
    SnackbarService::instance().show(QString());
    ASSERT_TRUE(waitUntil([&] { return callsTo("/group/update_settings") == 1; }, 20'000));
    // Give the late answers time to arrive; nothing of them may show.
    fake::setGroupSettingsFaults(server(), 0, 0);
    ASSERT_TRUE(awaitTask(api::updateGroupSettings(uid(), *AuthState::instance().password(), gid,
                                                   Json{{"public_messages", false}}))
                    .value_or(false));
    processEvents();
    EXPECT_EQ(snackbar(), QString());
}

} // namespace
} // namespace pm::test
