// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/GroupsApi.h"
#include "SocialApiFixture.h"
#include "endpoints/GroupEndpoints.h"

#include <functional>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the group calls against a fake server, then feeds hand-written replies to the readers
// behind them. The fixture gives each of its tests a fresh group owned by alice with bob as a
// member, and the first test carries that group through its whole life in one ordered table.
// Others check that failures give empty results, that the fake enforces roles and that name search
// copes with odd rows. The last tests need no server and settle which malformed replies are
// skipped, read as nothing or raised as exceptions.
Json J(const char *text) { return Json::parse(text); }

// Carol and dave have accounts but start outside the group, so tests can invite them, add them or
// give them a role.
class GroupsApiTest : public SocialApiTest {
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the server and alice, which the base fixture
        // provides.
        SocialApiTest::SetUp();
        carol = server->state().addAccount(QStringLiteral("carol"), kPassword);
        dave = server->state().addAccount(QStringLiteral("dave"), kPassword);
        gid = fake::addGroup(*server, alice, QStringLiteral("crew"), J(R"({"introduction":"about us"})"));
        fake::addGroupMember(*server, gid, bob);
    }
    // A bool passed here converts to 1 or 0, which is how yes-or-no results fit into the text
    // tables.
    [[nodiscard]] QString n(qint64 v) const { return QString::number(v); }

    qint64 carol = 0;
    qint64 dave = 0;
    qint64 gid = 0;
};

} // namespace

TEST_F(GroupsApiTest, EveryOperationSendsItsBodyInOrderAndReadsTheFakesAnswer)
{
    // Bob owns this group and it requires review, so alice's joins further down stay pending
    // instead of making her a member.
    const qint64 closed = fake::addGroup(*server, bob, QStringLiteral("closed"), J(R"({"require_review":true})"));
    // Seeded directly, since no call in this test makes a request to join alice's group. The
    // inviter uid of 0 is listed below as an empty inviter_name.
    fake::groupJoinRequests(*server).push_back(
        Json{{"rid", 77}, {"gid", gid}, {"uid", dave}, {"inviter_uid", 0}, {"message", "let me in"}});
    // Filled in by the create row and read by the delete row through the reference captures. It is
    // still 0 while the table is being built.
    qint64 created = 0;
    const QString pw = kPassword;
    struct Row {
        QString path;
        std::function<QString()> run; // the result as text
        QString body;
        QString result;
    };
    const QString g = n(gid);
    // The order matters. Dave is invited, removed, then let in by approving request 77, so he ends
    // as a member. Alice hands the group to bob before leaving, because an owner may not leave,
    // and after that her last settings change is refused. The delete row uses the group made by
    // the create row, which alice still owns.
    const std::vector<Row> rows = {
        {"/group/members",
         [&] {
             // The dumped text is compared, so the order of the keys counts as well as their
             // values.
             const auto reply = await(api::getGroupMembers(alice, pw, gid));
             return reply ? QString::fromStdString(reply->at("members").dump() + reply->at("settings").dump())
                          : QStringLiteral("none");
         },
         "{\"gid\":" + g + "}",
         QStringLiteral(R"([{"uid":%1,"username":"alice","role":"owner"},{"uid":%2,"username":"bob","role":"member"}])"
                        R"({"public_messages":false,"essence_enabled":true,"introduction":"about us","enter_hint":"",)"
                        R"("allow_direct_join":true,"require_review":false})")
             .arg(alice)
             .arg(bob)},
        {"/group/preview",
         [&] {
             // Expected "crew 2 1 2": the name, the member count, alice's own membership as 1, and
             // the number of members listed.
             const auto p = await(api::previewGroup(alice, pw, gid));
             return p ? QStringLiteral("%1 %2 %3 %4")
                            .arg(p->groupname)
                            .arg(p->memberCount)
                            .arg(int(p->isMember))
                            .arg(p->members.size())
                      : QStringLiteral("none");
         },
         "{\"gid\":" + g + "}", "crew 2 1 2"},
        {"/group/update_settings",
         [&] { return n(await(api::updateGroupSettings(alice, pw, gid, J(R"({"require_review":false})")))); },
         "{\"gid\":" + g + ",\"require_review\":false}", "1"},
        {"/group/invite",
         [&] {
             // The blanks around the message are trimmed before sending, so "  hi  " must arrive
             // as "hi".
             const auto r = await(api::inviteToGroup(alice, pw, gid, carol, QStringLiteral("  hi  ")));
             return r ? QString::fromStdString(r->dump()) : QStringLiteral("none");
         },
         QStringLiteral(R"({"gid":%1,"invited_uid":%2,"message":"hi"})").arg(gid).arg(carol),
         R"({"success":true,"pending":false})"},
        {"/group/invite", // a blank message is left out
         [&] { return n(await(api::inviteToGroup(alice, pw, gid, dave, QStringLiteral("   "))).has_value()); },
         QStringLiteral(R"({"gid":%1,"invited_uid":%2})").arg(gid).arg(dave), "1"},
        {"/group/add_admin", [&] { return n(await(api::setGroupAdmin(alice, pw, gid, bob, true))); },
         QStringLiteral(R"({"gid":%1,"added":%2})").arg(gid).arg(bob), "1"},
        {"/group/remove_admin", [&] { return n(await(api::setGroupAdmin(alice, pw, gid, bob, false))); },
         QStringLiteral(R"({"gid":%1,"removed":%2})").arg(gid).arg(bob), "1"},
        {"/group/remove_member", [&] { return n(await(api::removeGroupMember(alice, pw, gid, dave))); },
         QStringLiteral(R"({"gid":%1,"removed":%2})").arg(gid).arg(dave), "1"},
        {"/avatar/upload_group_avatar",
         [&] { return n(await(api::uploadGroupAvatar(alice, pw, gid, QByteArray("\x89PNG\r\n", 6)))); },
         "{\"gid\":" + g + ",\"pic\":\"iVBORw0K\"}", "1"},
        {"/group/join_requests",
         [&] {
             // All the requests are joined into one text, so an extra one would make the
             // comparison fail as surely as a wrong field.
             QString out;
             for (const Json &r : await(api::getJoinRequests(alice, pw, gid)))
                 out += QString::fromStdString(r.dump());
             return out;
         },
         "{\"gid\":" + g + "}", R"({"rid":77,"username":"dave","inviter_name":"","message":"let me in"})"},
        {"/group/handle_join_request", [&] { return n(await(api::handleJoinRequest(alice, pw, 77, true))); },
         R"({"rid":77,"approved":true})", "1"},
        {"/group/create_group",
         [&] {
             created = await(api::createGroup(
                                 alice, pw,
                                 {QStringLiteral("new"), QStringLiteral("intro"), QStringLiteral("hint"), true, false}))
                           .value_or(-1);
             // The new gid cannot be predicted, so only its sign is checked. A failed creation
             // leaves -1 and shows as "0".
             return QStringLiteral("%1").arg(created > 0);
         },
         R"({"groupname":"new","introduction":"intro","enter_hint":"hint","allow_direct_join":true,"require_review":false})",
         "1"},
        {"/group/join",
         [&] {
             // Review is on for this group, so success is true although alice is not in yet;
             // pending tells the two apart.
             const auto r = await(api::joinGroup(alice, pw, closed, QStringLiteral(" please ")));
             return r ? QString::fromStdString(r->dump()) : QStringLiteral("none");
         },
         "{\"gid\":" + n(closed) + ",\"message\":\"please\"}", R"({"success":true,"pending":true})"},
        {"/group/join", // a blank message is left out
         [&] {
             // A missing reply turns into an empty map and a missing flag into false, so both show
             // as "0" and cannot pass for a pending join.
             return n(await(api::joinGroup(alice, pw, closed, QStringLiteral(" \t ")))
                          .value_or(Json::object())
                          .value("pending", false));
         },
         "{\"gid\":" + n(closed) + "}", "1"},
        {"/group/transfer_owner", [&] { return n(await(api::transferGroupOwner(alice, pw, gid, bob))); },
         QStringLiteral(R"({"gid":%1,"new_owner":%2})").arg(gid).arg(bob), "1"},
        {"/group/leave", [&] { return n(await(api::leaveGroup(alice, pw, gid))); }, "{\"gid\":" + g + "}", "1"},
        {"/group/delete_group", [&] { return n(await(api::deleteGroup(alice, pw, created))); },
         "{\"gid\":" + n(created) + "}", "1"},
        // The family's refusal: alice is no longer the owner of the first group.
        {"/group/update_settings",
         [&] { return n(await(api::updateGroupSettings(alice, pw, gid, J(R"({"introduction":"x"})")))); },
         "{\"gid\":" + g + ",\"introduction\":\"x\"}", "0"},
    };
    for (const Row &row : rows) {
        // Runs before the body check, because that check looks at what this call sent.
        const QString result = row.run();
        EXPECT_EQ(result, row.result) << qPrintable(row.path);
        QString body = row.body;
        // The body in the table was formatted while created was still 0, so it is built again here
        // with the real gid.
        if (row.path == QLatin1String("/group/delete_group"))
            body = "{\"gid\":" + n(created) + "}"; // known only once the group exists
        EXPECT_EQ(sentBody(row.path), body) << qPrintable(row.path);
    }
    // What the fake now holds: bob owns the group, alice left, carol joined, dave came and went.
    EXPECT_EQ(fake::groupRole(*server, gid, bob), QStringLiteral("owner"));
    // An empty role is what the fake reports for somebody who is no longer in the group.
    EXPECT_EQ(fake::groupRole(*server, gid, alice), QString());
    EXPECT_EQ(fake::groupRole(*server, gid, carol), QStringLiteral("member"));
    EXPECT_EQ(fake::groupRole(*server, gid, dave), QStringLiteral("member")); // approved after the removal
}

// Each call has its own way to say that it failed: no value, false, or an empty list.
TEST_F(GroupsApiTest, FailedRequestsGiveTheEmptyResults)
{
    server->secretRoute(QStringLiteral("/group/members"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("", 500); });
    EXPECT_FALSE(await(api::getGroupMembers(alice, kPassword, gid)));
    // Wrong credentials: the fake refuses every path.
    const QString wrong = QStringLiteral("nope");
    EXPECT_FALSE(await(api::previewGroup(alice, wrong, gid)));
    EXPECT_FALSE(await(api::createGroup(alice, wrong, {QStringLiteral("x"), {}, {}, false, false})));
    // This result cannot tell a refusal from a group without waiting requests, as both are an
    // empty list.
    EXPECT_TRUE(await(api::getJoinRequests(alice, wrong, gid)).isEmpty());
    EXPECT_FALSE(await(api::leaveGroup(alice, wrong, gid)));
    EXPECT_FALSE(await(api::joinGroup(alice, wrong, gid)));
}

TEST_F(GroupsApiTest, TheFakeChecksRightsAsTheServerDoes)
{
    // Sets up one person for each rank: alice owns the group, carol is an admin, and bob and dave
    // are plain members.
    fake::addGroupMember(*server, gid, carol, QStringLiteral("admin"));
    fake::addGroupMember(*server, gid, dave);
    fake::groupJoinRequests(*server).push_back(Json{{"rid", 5}, {"gid", gid}, {"uid", dave}, {"inviter_uid", 0}});
    const QString pw = kPassword;
    // The run member returns true when the call got through, so every row must return false.
    struct Refusal {
        const char *what;
        std::function<bool()> run;
    };
    // The rows share one group, and each expects the roles set up above, so a call that wrongly
    // got through could also disturb the rows after it. Reading join requests has no yes-or-no
    // result, so a list with entries counts as having got through.
    const Refusal refusals[] = {
        {"a member changes a setting",
         [&] { return await(api::updateGroupSettings(bob, pw, gid, J(R"({"enter_hint":"x"})"))); }},
        {"a member removes a member", [&] { return await(api::removeGroupMember(bob, pw, gid, dave)); }},
        {"an admin removes another admin",
         [&] {
             // Bob is an admin only for this one call. He must be a plain member again before the
             // later rows, where he stands for somebody without rights.
             fake::addGroupMember(*server, gid, bob, QStringLiteral("admin"));
             const bool done = await(api::removeGroupMember(carol, pw, gid, bob));
             fake::addGroupMember(*server, gid, bob, QStringLiteral("member"));
             return done;
         }},
        {"an admin grants the admin role", [&] { return await(api::setGroupAdmin(carol, pw, gid, bob, true)); }},
        {"an admin takes the role back", [&] { return await(api::setGroupAdmin(carol, pw, gid, carol, false)); }},
        {"an admin hands the group over", [&] { return await(api::transferGroupOwner(carol, pw, gid, carol)); }},
        {"an admin dissolves the group", [&] { return await(api::deleteGroup(carol, pw, gid)); }},
        {"a member answers a join request", [&] { return await(api::handleJoinRequest(bob, pw, 5, true)); }},
        {"a member reads the join requests", [&] { return !await(api::getJoinRequests(bob, pw, gid)).isEmpty(); }},
        {"the owner leaves", [&] { return await(api::leaveGroup(alice, pw, gid)); }},
    };
    for (const Refusal &r : refusals)
        EXPECT_FALSE(r.run()) << r.what;
    // Returning false is not enough: the roles and the waiting request must also be unchanged.
    // Carol answers that same request and removes dave just below, which shows that the refusals
    // came from rank and not from bad arguments.
    EXPECT_EQ(fake::groupRole(*server, gid, dave), QStringLiteral("member"));
    EXPECT_EQ(fake::groupRole(*server, gid, alice), QStringLiteral("owner"));
    EXPECT_EQ(fake::groupJoinRequests(*server).size(), 1u);
    // The same answers from those allowed to give them.
    EXPECT_TRUE(await(api::handleJoinRequest(carol, pw, 5, false)));
    EXPECT_TRUE(await(api::removeGroupMember(carol, pw, gid, dave)));
}

TEST_F(GroupsApiTest, NameSearchIsOneEncodedSegmentAndReadsRowsByPosition)
{
    RawHttp raw;
    // Rows are plain arrays, so a cell's position gives its meaning: gid, creater, groupname,
    // members, a cell that is not passed on, enter_hint, introduction, allow_direct_join and
    // require_review. Members may be a list or a text holding one.
    raw.body = R"([[5, 1, "a/b", "[1, 2.0]", 0, "hint", "intro", true, false],
                  [6, 1, "short", [], 0, "", "", true],
                  [7, 1, "bad members", "not json", 0, "", "", 1, "0"],
                  [8, 2, "listed", [3, 4.5, "x"], 0, "", "", false, true]])";
    const QList<Json> found = await(api::searchGroupsByName(raw.url(), QStringLiteral("a/b c")));
    // Stops the test here if no request was recorded, since the next line reads the first entry.
    ASSERT_EQ(raw.requestLines.size(), 1);
    EXPECT_EQ(raw.requestLines.first(), QByteArray("GET /group/groupname_search/a%2Fb%20c HTTP/1.1"));
    ASSERT_EQ(found.size(), 3); // the row of eight cells is skipped
    // The members text "[1, 2.0]" is parsed and its numbers made whole, giving [1,2].
    EXPECT_EQ(found[0], J(R"({"gid":5,"creater":1,"groupname":"a/b","members":[1,2],"enter_hint":"hint",
                               "introduction":"intro","allow_direct_join":true,"require_review":false})"));
    // Group 6 was dropped, so index 1 is group 7. Its members text is not JSON and becomes an
    // empty list without costing the row.
    EXPECT_EQ(found[1].at("members"), Json::array());
    EXPECT_EQ(found[1].at("require_review"), "0"); // taken as it is; readers use parseGroupFlag
    // 4.5 is cut to 4, while the entry that is not a number stays in place.
    EXPECT_EQ(found[2].at("members"), J(R"([3, 4, "x"])"));

    // The reply's declared character set decides how the body reads.
    raw.contentType = "application/json; charset=ISO-8859-1";
    // The byte E9 is an accented e in ISO-8859-1 but not valid UTF-8 here. Reading it by the
    // declared character set gives the two UTF-8 bytes C3 A9 in the result.
    raw.body = QByteArray("[[9, 1, \"caf\xE9\", [], 0, \"\", \"\", true, false]]");
    EXPECT_EQ(await(api::searchGroupsByName(raw.url(), QStringLiteral("c"))).first().at("groupname"), "caf\xC3\xA9");

    raw.contentType = "application/json";
    // Valid JSON that is not a list counts as no matches, whereas the body below, which is not
    // JSON at all, raises.
    raw.body = R"({"groups": []})";
    EXPECT_TRUE(await(api::searchGroupsByName(raw.url(), QStringLiteral("x"))).isEmpty());
    raw.body = "<html>";
    EXPECT_THROW(await(api::searchGroupsByName(raw.url(), QStringLiteral("x"))), std::exception);
    raw.status = 500;
    // The body is a valid empty list, so only the status can cause the exception.
    raw.body = "[]";
    try {
        (void)await(api::searchGroupsByName(raw.url(), QStringLiteral("x")));
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "a failed status must raise";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Group search failed");
    }

    // The fake's own search answers through the same reader.
    const QList<Json> crew = await(api::searchGroupsByName(base(), QStringLiteral("cre")));
    ASSERT_EQ(crew.size(), 1);
    EXPECT_EQ(crew.first().at("groupname"), "crew");
    // The members come in the order they joined: the owner first, then bob, added by the fixture.
    EXPECT_EQ(crew.first().at("members"), Json::array({alice, bob}));
}

TEST(GroupReaders, RepliesReadIntoRecordsOrFail)
{
    // Wraps a reply that did arrive; a request without any reply is passed as nullopt instead.
    const auto text = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // Created gids.
    EXPECT_EQ(api::readCreatedGroupId(text(R"({"gid": 42.0})")), 42);
    // An error map, plain text and a missing reply all mean that no group was made, and give
    // nullopt. A gid of the wrong type or JSON that breaks off raises instead. The leading blank
    // in the broken sample shows that such text is still taken for JSON and not for plain text
    // like "True".
    EXPECT_EQ(api::readCreatedGroupId(text(R"({"error": "GROUP_LIMIT"})")), std::nullopt);
    EXPECT_EQ(api::readCreatedGroupId(text("True")), std::nullopt);
    EXPECT_EQ(api::readCreatedGroupId(std::nullopt), std::nullopt);
    EXPECT_THROW((void)api::readCreatedGroupId(text(R"({"gid": "42"})")), std::exception);
    EXPECT_THROW((void)api::readCreatedGroupId(text(R"( {"gid": )")), std::exception);

    // Join requests: an array of maps, else nothing at all.
    EXPECT_EQ(api::readJoinRequests(text(R"([{"rid": 1}, {"rid": 2, "inviter_name": "x"}])")).size(), 2);
    // One entry that is not a map discards the good one beside it, and unlike the gid reader this
    // one does not raise on broken JSON.
    for (const char *bad : {R"({"rid": 1})", R"([{"rid": 1}, 2])", "not json", ""})
        EXPECT_TRUE(api::readJoinRequests(text(bad)).isEmpty()) << bad;
    EXPECT_TRUE(api::readJoinRequests(std::nullopt).isEmpty());

    // Previews.
    const auto preview = api::readGroupPreview(text(R"({"gid": 3, "groupname": "g", "member_count": 2.9,
        "is_member": 1, "allow_direct_join": true, "require_review": "true", "public_messages": true,
        "essence_enabled": false,
        "members": [{"uid": 4}, {"uid": 5.5, "username": "e", "role": "admin"}, 7, {"username": "no uid"}]})"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->groupname, QStringLiteral("g"));
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(preview->memberCount, 2);
    EXPECT_FALSE(preview->isMember);      // only the boolean true counts
    EXPECT_FALSE(preview->requireReview); // no loose flags here
    EXPECT_TRUE(preview->allowDirectJoin);
    EXPECT_TRUE(preview->publicMessages);
    // Of the four entries, the bare 7 and the map without a uid are left out.
    ASSERT_EQ(preview->members.size(), 2);
    // Only the uid is required: the name falls back to "User 4" and the role to "member".
    EXPECT_EQ(preview->members[0], (GroupMember{4, QStringLiteral("User 4"), QStringLiteral("member")}));
    EXPECT_EQ(preview->members[1], (GroupMember{5, QStringLiteral("e"), QStringLiteral("admin")}));
    // Members that are not a list read as none, and the absent fields do not raise either.
    EXPECT_EQ(api::readGroupPreview(text(R"({"members": "none"})"))->members.size(), 0);
    // A field that is present with the wrong type raises, even inside a single member, while a
    // missing one takes its default.
    for (const char *bad : {R"({"gid": "3"})", R"({"groupname": 5})", R"({"member_count": "2"})",
                            R"({"members": [{"uid": "4"}]})", R"({"members": [{"uid": 4, "role": 1}]})"})
        EXPECT_THROW((void)api::readGroupPreview(text(bad)), std::exception) << bad;
    EXPECT_FALSE(api::readGroupPreview(text("[]")));
    // A refusal reads as no answer, never as an empty preview or a join that went through.
    EXPECT_FALSE(api::readGroupPreview(text(R"({"error": "GROUP_NOT_FOUND", "error_message": "gone"})")));
    EXPECT_FALSE(api::readGroupReplyMap(text(R"({"error": "GROUP_JOIN_CLOSED"})")));
    // A null error is not a refusal, so the map comes back whole, and the blanks around it do no
    // harm.
    EXPECT_EQ(api::readGroupReplyMap(text(R"( {"pending": true, "error": null} )")),
              J(R"({"pending": true, "error": null})"));
}

TEST(GroupReaders, FlagsAndRoles)
{
    struct Flag {
        const char *value; // JSON; "" for missing
        bool flag;
        // Holds no value where the input says neither yes nor no: missing, null, a list or a map.
        // The plain reader gives false for those.
        std::optional<bool> orNull;
    };
    // Among texts only "1" and "true" in either case shown count as true; " 1" is not trimmed and
    // reads as false. Numbers are true unless zero, so -1 and 0.5 both count.
    const Flag flags[] = {{"true", true, true},       {"false", false, false},       {"\"TRUE\"", true, true},
                          {"\"true\"", true, true},   {"\"1\"", true, true},         {"\"yes\"", false, false},
                          {"\"0\"", false, false},    {"0", false, false},           {"-1", true, true},
                          {"0.5", true, true},        {"0.0", false, false},         {"\" 1\"", false, false},
                          {"", false, std::nullopt},  {"null", false, std::nullopt}, {"[1]", false, std::nullopt},
                          {"{}", false, std::nullopt}};
    for (const Flag &f : flags) {
        // A default Json is null, which stands in for the missing value, as parsing empty text
        // would raise.
        const Json value = *f.value ? Json::parse(f.value) : Json();
        EXPECT_EQ(parseGroupFlag(value), f.flag) << f.value;
        EXPECT_EQ(parseGroupFlagOrNull(value), f.orNull) << f.value;
    }
    struct Rank {
        const char *member;
        int rank;
    };
    // The role must match exactly: "Owner" with a capital ranks 0. Whatever is not understood also
    // ranks 0, so a malformed member never gains rights.
    for (const Rank &r :
         {Rank{R"({"role": "owner"})", 2}, Rank{R"({"role": "admin"})", 1}, Rank{R"({"role": "member"})", 0},
          Rank{R"({"role": "Owner"})", 0}, Rank{R"({})", 0}, Rank{R"({"role": 2})", 0}, Rank{"[]", 0}})
        EXPECT_EQ(groupRoleRank(Json::parse(r.member)), r.rank) << r.member;
    // A member without a uid is no member at all, whatever else it carries.
    EXPECT_FALSE(GroupMember::fromJson(J(R"({"username": "x"})")));
    EXPECT_FALSE(GroupMember::fromJson(J("3")));
    const auto member = GroupMember::fromJson(J(R"({"uid": 9})"));
    ASSERT_TRUE(member);
    // The defaults filled in for {"uid": 9} are written out and read back, so the round trip must
    // give an equal record.
    EXPECT_EQ(GroupMember::fromJson(member->toJson()), member);
}
