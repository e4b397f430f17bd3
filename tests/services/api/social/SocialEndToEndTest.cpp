// SPDX-License-Identifier: GPL-3.0-or-later
#include "SocialApiFixture.h"
#include "services/api/FriendsApi.h"
#include "services/api/NotificationsApi.h"

using namespace pm;
using namespace pm::test;

// Follows one friendship through the API from both accounts' sides: alice asks, bob finds the
// request in his inbox, allows it and marks it read, then both friend lists and both inboxes are
// compared. The steps build on each other, since the answer takes its uid and the read mark its id
// from the notification fetched earlier.
TEST_F(SocialApiTest, AFriendRequestReachesTheInboxAndItsAnswerMakesFriendsOfBoth)
{
    const QString pw = kPassword;
    const AddFriendResult sent = await(api::addFriend(alice, pw, bob, QStringLiteral("hi bob")));
    ASSERT_TRUE(sent.ok);

    const auto inbox = await(api::queryAllNotifications(bob, pw));
    ASSERT_TRUE(inbox);
    ASSERT_EQ(inbox->size(), 1);
    // A reference into inbox, so inbox has to live until request.id is used for the read mark.
    const ServerNotification &request = inbox->first();
    EXPECT_EQ(request.event, QStringLiteral("friend.request"));
    EXPECT_EQ(request.senderUid(), alice);
    EXPECT_EQ(request.content, QStringLiteral("hi bob"));
    EXPECT_EQ(await(api::unreadNotificationCount(bob, pw)), 1);
    EXPECT_EQ(await(api::queryAllNotifications(alice, pw))->size(), 0); // the sender's own inbox stays empty

    const auto pending = await(api::queryFriendRequests(bob, pw));
    // The && keeps size() from being called on an empty result.
    ASSERT_TRUE(pending && pending->size() == 1);
    ASSERT_TRUE(await(api::dealFriendShip(bob, pw, *request.senderUid(), api::FriendAnswer::allow)));
    EXPECT_TRUE(await(api::markNotificationsRead(bob, pw, {request.id})));

    EXPECT_EQ(await(api::getFriendList(alice, pw)), (QList<qint64>{bob}));
    EXPECT_EQ(await(api::getFriendList(bob, pw)), (QList<qint64>{alice}));
    EXPECT_EQ(await(api::queryFriendRequests(bob, pw))->size(), 0);
    EXPECT_EQ(await(api::unreadNotificationCount(bob, pw)), 0);
    // Alice's inbox was empty before the answer, so this one entry comes from bob allowing the
    // request.
    const auto accepted = await(api::queryAllNotifications(alice, pw));
    ASSERT_TRUE(accepted && accepted->size() == 1);
    EXPECT_EQ(accepted->first().event, QStringLiteral("friend.accepted"));
    EXPECT_EQ(accepted->first().senderUid(), bob);
    const auto relation = await(api::queryRelationship(bob, pw, alice));
    ASSERT_TRUE(relation);
    EXPECT_TRUE(relation->isFriend);
}
