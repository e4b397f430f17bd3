// SPDX-License-Identifier: GPL-3.0-or-later
// What the universal search reads of the server's /user/search and /group/search replies.
#include "core/JsonType.h"
#include "screens/search/UniversalSearchApi.h"
#include "services/api/ApiError.h"

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Feeds hand-written JSON texts to the two reply readers and compares the records they build with
// expected values. The cases separate three outcomes: odd content that is read with defaults, a
// server refusal that becomes an ApiErrorException, and text that cannot be read, which throws a
// std::runtime_error. The user reader is lenient with single elements, while the group reader
// gives up the whole reply over one bad group. A last test sends the records through their own
// toJson() and fromJson().
QString q(const char *text) { return QString::fromUtf8(text); }

} // namespace

TEST(UserSearchReply, ReadsListsAndRefusesErrorObjects)
{
    // The uid 7.9 is cut to 7. The objects with a mistyped field stay in the list with that field
    // at its default, while the bare 3 and "x" vanish, which leaves three hits out of five
    // elements.
    const QList<UserSearchHit> hits = api::readUserSearchReply(
        q(R"([{"uid": 7.9, "username": "ann", "sign": "hi"}, {"username": 5}, 3, "x", {"uid": "8"}])"));
    ASSERT_EQ(hits.size(), 3); // the elements that are no objects are left out
    EXPECT_EQ(hits[0], (UserSearchHit{7, q("ann"), q("hi")}));
    EXPECT_EQ(hits[1], UserSearchHit{}); // a mistyped name takes the default
    EXPECT_EQ(hits[2].uid, 0);           // a uid that is no number too
    // Valid JSON that is neither a list nor an object counts as no hits.
    EXPECT_TRUE(api::readUserSearchReply(q("null")).isEmpty());
    EXPECT_TRUE(api::readUserSearchReply(q(" \"text\" ")).isEmpty());
    EXPECT_TRUE(api::readUserSearchReply(q("[]")).isEmpty());
    // Caught by hand because the code and the message inside the exception are compared too.
    try {
        (void)api::readUserSearchReply(q(R"({"error": "RATE_LIMITED", "error_message": "slow down"})"));
        FAIL() << "an object is the server's refusal";
    } catch (const ApiErrorException &e) {
        EXPECT_EQ(e.error(), (ApiError{q("RATE_LIMITED"), q("slow down")}));
    }
    EXPECT_THROW((void)api::readUserSearchReply(q("<html>")), std::runtime_error);
    EXPECT_THROW((void)api::readUserSearchReply(q("")), std::runtime_error);
}

TEST(GroupSearchReply, PagesRefusalsAndUnreadableGroups)
{
    // An "error" of null is no refusal. The gid 3.5 is cut to 3, and a require_review of 1 reads
    // as false because just JSON true counts. The second group lacks its texts and gets empty
    // ones.
    const GroupSearchPage page = api::readGroupSearchReply(
        q(R"({"success": true, "error": null, "has_more": true, "groups": [
              {"gid": 3.5, "groupname": "crew", "introduction": "we row", "member_count": 12,
               "allow_direct_join": true, "require_review": 1},
              {"gid": 4, "member_count": 0, "require_review": true}]})"));
    ASSERT_EQ(page.groups.size(), 2);
    EXPECT_EQ(page.groups[0], (GroupSearchHit{3, q("crew"), q("we row"), 12, true, false}));
    EXPECT_EQ(page.groups[1], (GroupSearchHit{4, {}, {}, 0, false, true}));
    EXPECT_TRUE(page.hasMore);

    const struct {
        const char *reply;
        bool hasMore;
    } empty[] = {
        {R"([1, 2])", false},                                // not an object: an empty page
        {R"({"groups": "none", "has_more": "yes"})", false}, // no list, has_more not JSON true
        {R"({"has_more": true})", true},
    };
    for (const auto &c : empty) {
        SCOPED_TRACE(c.reply);
        const GroupSearchPage p = api::readGroupSearchReply(q(c.reply));
        EXPECT_TRUE(p.groups.isEmpty());
        EXPECT_EQ(p.hasMore, c.hasMore);
    }

    // Either sign is enough alone: success being false without an error, or an error next to a
    // well-formed list.
    for (const char *refusal : {R"({"success": false})", R"({"error": "GROUP_SEARCH_OFF", "groups": []})"}) {
        SCOPED_TRACE(refusal);
        EXPECT_THROW((void)api::readGroupSearchReply(q(refusal)), ApiErrorException);
    }
    // One group without a numeric gid or member count makes the whole reply unreadable.
    for (const char *broken : {R"({"groups": [{"gid": 1, "member_count": 2}, {"gid": "2", "member_count": 1}]})",
                               R"({"groups": [{"gid": 1}]})", R"({"groups": [{"gid": 1e300, "member_count": 1}]})",
                               R"({"groups": [7]})", "{not json"}) {
        SCOPED_TRACE(broken);
        // 1e300 is a number but far beyond a 64-bit gid, so it fails like a missing one.
        EXPECT_THROW((void)api::readGroupSearchReply(q(broken)), std::runtime_error);
    }
}

TEST(SearchRecords, ReadTheirOwnJsonBack)
{
    // No field is at its default, so a key lost on the way would show up as a difference.
    const UserSearchHit user{42, q("bob"), q("line")};
    EXPECT_EQ(UserSearchHit::fromJson(user.toJson()), user);
    const GroupSearchPage page{{GroupSearchHit{9, q("g"), q("i"), 3, false, true}}, true};
    EXPECT_EQ(GroupSearchPage::fromJson(page.toJson()), page);
}
