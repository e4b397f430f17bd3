// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the announcement list and the four calls against the fake server, which lets only
// admins change anything.
#include "AnnouncementsFixture.h"
#include "TestLog.h"

namespace pm::test {
namespace {

// One test feeds JSON text straight to the parser, and the other two send calls over the network
// to the fake server and wait for the answer with awaitTask. The calls carry uid and password, so
// switching the caller's role at the server between them is enough to turn a refusal into an
// acceptance. After each accepted change the tests look at the request as it was sent, at the
// server's own store and at the inbox entries it caused.
class AnnouncementApiTest : public AnnouncementsTest {};

// Cuts a list down to its ids, in order, so that one comparison covers both order and
// completeness.
QStringList ids(const QList<Announcement> &list)
{
    QStringList out;
    for (const Announcement &a : list)
        out << a.id;
    return out;
}

TEST_F(AnnouncementApiTest, TheListIsNewestFirstByTheNumberOfItsIds)
{
    // The ids 999 and 1000 tell number order from text order: as text, 999 would count as the
    // larger one. The id that is no number goes last.
    const QList<Announcement> list = api::readAnnouncements(
        R"({"999": {"sender": 3, "content": "a"}, "1000": {"sender": 4.9, "content": "b"},
            "x": {"sender": 5, "content": "c"}, "1700000000": {"sender": 6, "content": "d"}})");
    EXPECT_EQ(ids(list), (QStringList{"1700000000", "1000", "999", "x"}));
    // A fractional sender is cut, not rounded: 4.9 gives 4.
    EXPECT_EQ(list.at(1).senderUid, 4);
    EXPECT_FALSE(list.at(1).authorName.has_value());
    // An id that is no number dates from the epoch.
    EXPECT_EQ(announcementTimeMs(list.at(3)), 0);
    // Ids count seconds and the result is in milliseconds, hence the factor of 1000.
    EXPECT_EQ(announcementTimeMs(list.at(0)), 1'700'000'000'000);

    // One bad entry fails the whole list. In order: an array on top, no JSON, no sender, a sender
    // as text, content as a number, an entry that is no object, and a sender too large for a
    // 64-bit integer.
    for (const char *bad :
         {"[]", "nope", R"({"1": {"content": "a"}})", R"({"1": {"sender": "3", "content": "a"}})",
          R"({"1": {"sender": 3, "content": 5}})", R"({"1": 7})", R"({"1": {"sender": 1e300, "content": ""}})"})
        EXPECT_THROW((void)api::readAnnouncements(QByteArray(bad)), std::exception) << bad;
}

TEST_F(AnnouncementApiTest, AFailedQueryIsAnEmptyListAndIsLogged)
{
    // With one announcement stored, an empty result below can only come from the failure.
    post(bob, QStringLiteral("kept"), 1'700'000'000);
    const QString base = session().baseUrl;
    EXPECT_EQ(awaitTask(api::getAnnouncements(base), 20'000)->size(), 1);
    fake::Announcements::failNextQuery(*fake.server, 500);
    EXPECT_TRUE(awaitTask(api::getAnnouncements(base), 20'000)->isEmpty());
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Error, QStringLiteral("getAnnouncements failed")), 1);
    // Status 200 with a broken body takes the parsing path to the same empty list; the log count
    // is cumulative, so it goes from 1 to 2.
    fake::Announcements::failNextQuery(*fake.server, 200, "{not json");
    EXPECT_TRUE(awaitTask(api::getAnnouncements(base), 20'000)->isEmpty());
    EXPECT_EQ(countLoggedStartingWith(LogLevel::Error, QStringLiteral("getAnnouncements failed")), 2);
}

TEST_F(AnnouncementApiTest, OnlyAdminsChangeThemAndEveryChangeReachesEveryInbox)
{
    const qsizetype aliceBefore = serverInbox().size();
    EXPECT_FALSE(
        *awaitTask(api::uploadAnnouncement(uid(), QStringLiteral("pw-alice"), QStringLiteral("mine")), 20'000));
    EXPECT_TRUE(fake::Announcements::all(*fake.server).empty());

    fake.server->state().setRole(uid(), QStringLiteral("admin"));
    ASSERT_TRUE(
        *awaitTask(api::uploadAnnouncement(uid(), QStringLiteral("pw-alice"), QStringLiteral("hello")), 20'000));
    // The refused upload was logged too, so the accepted one is the last.
    const Json body = *fake.server->requestsTo(QStringLiteral("/announcement/upload_announcement")).last().inner;
    EXPECT_EQ(body.value("content", std::string()), "hello");
    // A reference into the server's store: the edit and the deletion below show through it without
    // another read.
    const Json &all = fake::Announcements::all(*fake.server);
    ASSERT_EQ(all.size(), 1U);
    const QString id = QString::fromStdString(all.begin().key());
    EXPECT_EQ(serverInbox().size(), aliceBefore + 1);
    EXPECT_EQ(serverInbox().back()["info"].value("event", std::string()), "announcement.created");
    EXPECT_EQ(fake::inboxOf(*fake.server, bob).back()["info"].value("event", std::string()), "announcement.created");

    fake.server->state().setRole(uid(), QStringLiteral("user"));
    EXPECT_FALSE(*awaitTask(api::editAnnouncement(uid(), QStringLiteral("pw-alice"), id, QStringLiteral("x")), 20'000));
    // Root may change announcements as well as admin.
    fake.server->state().setRole(uid(), QStringLiteral("root"));
    ASSERT_TRUE(*awaitTask(api::editAnnouncement(uid(), QStringLiteral("pw-alice"), id, QStringLiteral("hello again")),
                           20'000));
    const Json edit = *fake.server->requestsTo(QStringLiteral("/announcement/edit_announcement")).last().inner;
    EXPECT_EQ(edit.value("time_stamp", std::string()), id.toStdString());
    EXPECT_EQ(all[id.toStdString()].value("content", std::string()), "hello again");
    // Even root gets false for an id that does not exist.
    EXPECT_FALSE(*awaitTask(
        api::editAnnouncement(uid(), QStringLiteral("pw-alice"), QStringLiteral("1"), QStringLiteral("x")), 20'000));

    fake.server->state().setRole(uid(), QStringLiteral("user"));
    EXPECT_FALSE(*awaitTask(api::deleteAnnouncement(uid(), QStringLiteral("pw-alice"), id), 20'000));
    fake.server->state().setRole(uid(), QStringLiteral("admin"));
    ASSERT_TRUE(*awaitTask(api::deleteAnnouncement(uid(), QStringLiteral("pw-alice"), id), 20'000));
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(serverInbox().back()["info"].value("event", std::string()), "announcement.deleted");
}

} // namespace
} // namespace pm::test
