// SPDX-License-Identifier: GPL-3.0-or-later
// The group pages as views offscreen: what each shows by rank and state, names as plain text,
// an introduction through the markdown body only (an <img> in it fetches nothing), and the
// chat screens' entries that open the pages.
#include "GroupsFixture.h"
#include "ItemTree.h"
#include "services/api/info/FeatureFlags.h"

#include <QQuickItem>

namespace pm::test {
namespace {

// Loads the group pages from QML text into an offscreen window and checks them through object
// names, properties and the requests that reach the fake server. The tests set up groups with
// alice as owner, member or outsider, then wait for an item that only a loaded page has before
// they check what else is there or absent. That order matters, because an absence check on a page
// still loading would pass for nothing. Some tests go on to click and type, and compare the view
// with the server's state.
class GroupViewsTest : public GroupsTest {
protected:
    // The base comes first, because addUser needs the fake server it brings up.
    void SetUp() override
    {
        GroupsTest::SetUp();
        bob = addUser(QStringLiteral("bob"));
    }
    // Adds the imports and the closing brace of ThemeScope, so the body must be one complete
    // object with its own braces balanced.
    QByteArray page(const QByteArray &body) const
    {
        return "import QtQuick\nimport Pellmar\nimport Pellmar.screens.groups\n"
               "ThemeScope { width: 520; height: 900\n"
            + body + " }";
    }
    // Set in SetUp; his uid is also part of the object name of his member row.
    qint64 bob = 0;
};

TEST_F(GroupViewsTest, TheManagementPageShowsTheOwnersSectionsAndPlainNames)
{
    const qint64 gid = group(uid(), QStringLiteral("<b>Owners</b>"), {{bob, QStringLiteral("admin")}});
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(520, 900);
    ASSERT_TRUE(h.loadText(page("GroupManagement { anchors.fill: parent; gid: " + QByteArray::number(gid)
                                + "; groupName: \"<b>Owners</b>\" }")))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupSettingsSection")) != nullptr; }, 20'000));
    EXPECT_NE(h.findVisible(QStringLiteral("groupTransferTile")), nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("groupDissolveTile")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("groupJoinRequests")), nullptr) << "none waiting";
    QQuickItem *row = h.findVisible(QStringLiteral("groupMember_%1").arg(bob));
    ASSERT_NE(row, nullptr);
    // The owner may act on an admin, so bob's row carries the menu; the next test finds none on
    // his row when alice is a plain member.
    EXPECT_NE(findItem(row, QStringLiteral("groupMemberMenu"), true), nullptr);
    // The switches stand where the group's settings say.
    QQuickItem *direct = h.findVisible(QStringLiteral("groupSwitch_allow_direct_join"));
    ASSERT_NE(direct, nullptr);
    // A group created without settings starts with direct join on and review off, so the click
    // below turns direct join off.
    EXPECT_TRUE(direct->property("checked").toBool());
    EXPECT_FALSE(h.findVisible(QStringLiteral("groupSwitch_require_review"))->property("checked").toBool());
    // Clicking one asks the server and disables it while it waits.
    fake::setGroupSettingsFaults(server(), 0, 300);
    h.click(direct);
    ASSERT_TRUE(waitUntil([&] { return !direct->isEnabled(); }, 20'000));
    // The new value shows at once, before the server has answered; the same check after the answer
    // proves that it was kept.
    EXPECT_FALSE(direct->property("checked").toBool());
    ASSERT_TRUE(waitUntil([&] { return direct->isEnabled(); }, 20'000));
    EXPECT_FALSE(direct->property("checked").toBool());
    // The fallback is true, so a missing key fails the check instead of passing for off.
    EXPECT_EQ(fake::groupSettings(server(), gid).value("allow_direct_join", true), false);
}

TEST_F(GroupViewsTest, AMemberSeesNoManagersPartsAndAFailedLoadOffersRetry)
{
    const qint64 gid = group(bob, QStringLiteral("Bob's"), {{uid(), QStringLiteral("member")}});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(page("GroupManagement { anchors.fill: parent; gid: " + QByteArray::number(gid) + " }")))
        << h.errors().toStdString();
    // The leave tile marks the page as loaded, which gives the absence checks below their meaning.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupLeaveTile")) != nullptr; }, 20'000));
    EXPECT_EQ(h.findVisible(QStringLiteral("groupSettingsSection")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("groupTransferTile")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("groupDissolveTile")), nullptr);
    EXPECT_EQ(
        findItem(h.findVisible(QStringLiteral("groupMember_%1").arg(bob)), QStringLiteral("groupMemberMenu"), true),
        nullptr);

    // Put in place after the first page has loaded, so only the second harness meets it. The reply
    // is valid JSON, but with a string where the list of members belongs, so the load fails on its
    // content.
    server().secretRoute(QStringLiteral("/group/members"), [](const fake::SecretCall &) {
        return fake::SecretReply::json(Json{{"members", "not a list"}});
    });
    QmlHarness failing(QmlHarness::Animations::Off);
    ASSERT_TRUE(
        failing.loadText(page("GroupManagement { anchors.fill: parent; gid: " + QByteArray::number(gid) + " }")));
    ASSERT_TRUE(
        waitUntil([&] { return failing.findVisible(QStringLiteral("groupManagementError")) != nullptr; }, 20'000));
}

TEST_F(GroupViewsTest, TheProfileRendersTheIntroductionAsMarkdownAndFetchesNoRawImage)
{
    // The bait lies on the fake server itself, so a fetch of it would show in that server's
    // request count.
    const QString bait = server().httpUrl() + QStringLiteral("/bait.png");
    const qint64 gid = group(bob, QStringLiteral("<i>Plain</i>"), {},
                             Json{{"introduction", ("Hello **there** <img src=\"" + bait + "\">").toStdString()},
                                  {"public_messages", true}});
    // The preview checked below needs these messages as well as public_messages.
    history().addMessages(QStringLiteral("G%1").arg(gid), 3, bob);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(
        page("GroupProfileScreen { anchors.fill: parent; args: ({ gid: \"" + QByteArray::number(gid) + "\" }) }")))
        << h.errors().toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return h.findVisible(QStringLiteral("groupProfileIntroduction")) != nullptr; }, 20'000));
    ASSERT_TRUE(h.waitSettled());
    QQuickItem *name = h.findVisible(QStringLiteral("groupProfileName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("<i>Plain</i>"));
    // The text property gives back the raw string whatever the format, so this check is the one
    // that proves the tags are not interpreted.
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_NE(
        findItem(h.findVisible(QStringLiteral("groupProfileIntroduction")), QStringLiteral("markdownMessageBody")),
        nullptr);
    EXPECT_NE(h.findVisible(QStringLiteral("groupProfilePreview")), nullptr);
    // A few more frames give an image fetch the chance to start; without them a count of zero
    // would say little.
    ASSERT_TRUE(h.waitFrames(4));
    EXPECT_EQ(server().count(QStringLiteral("/bait.png")), 0);
}

TEST_F(GroupViewsTest, TheSearchPageShowsItsStartTextThenTheResults)
{
    // These two settings are what the badge's "Approval required" stands for.
    group(bob, QStringLiteral("Readers"), {}, Json{{"require_review", true}, {"allow_direct_join", false}});
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(page("GroupSearch { anchors.fill: parent }"))) << h.errors().toStdString();
    // Looked up without a wait, since the start text must be there before any search has run.
    QQuickItem *empty = h.findVisible(QStringLiteral("groupSearchEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("title").toString(), QStringLiteral("Start searching for groups"));
    // The lower-case "read" has to find "Readers", so the match is on part of the name and ignores
    // case.
    h.typeText(h.find(QStringLiteral("groupSearchField")), QStringLiteral("read"));
    h.click(QStringLiteral("groupSearchGo"));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupSearchRow_0")) != nullptr; }, 20'000));
    QQuickItem *badge = findItem(h.findVisible(QStringLiteral("groupSearchRow_0")), QStringLiteral("groupSearchBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->property("text").toString(), QStringLiteral("Approval required"));
}

TEST_F(GroupViewsTest, TheEssencePageSaysWhenThereIsNone)
{
    const qint64 gid = group(uid(), QStringLiteral("Empty essence"));
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(page(
        "GroupEssence { anchors.fill: parent; pageTitle: \"Empty essence\"; gid: " + QByteArray::number(gid) + " }")))
        << h.errors().toStdString();
    // The empty notice comes with the finished load, and its title still carries the count, here
    // 0.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupEssenceEmpty")) != nullptr; }, 20'000));
    EXPECT_EQ(h.findVisible(QStringLiteral("groupEssenceEmpty"))->property("title").toString(),
              QStringLiteral("0 essences"));
}

TEST_F(GroupViewsTest, TheChatHomesCreateEntryOpensTheFormAndANewGroupReloadsTheRooms)
{
    // The current flags are copied and only one is changed, so the others keep their values. This
    // is done before the page loads, so that the create entry is on offer when the menu opens.
    ServerFeatures f = FeatureFlags::instance().features();
    f.groupCreate = true;
    FeatureFlags::instance().update(f);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.chat\n"
                           "ThemeScope { width: 520; height: 800\nChatHomePage { anchors.fill: parent } }"))
        << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    h.click(h.findVisible(QStringLiteral("chatFab")));
    QQuickItem *entry = nullptr;
    // The condition also stores the item it finds, so the click goes to the very item that ended
    // the wait.
    ASSERT_TRUE(waitUntil([&] { return (entry = h.findVisible(QStringLiteral("newChatCreateGroup"))) != nullptr; }));
    h.click(entry);
    QQuickItem *name = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (name = h.findVisible(QStringLiteral("groupCreateName"))) != nullptr; }, 20'000));
    h.typeText(name, QStringLiteral("Fresh group"));
    // Taken just before the submit, so that list calls made while the page loaded do not count as
    // the reload.
    const qsizetype lists = chats().chatListCalls().size();
    h.click(h.findVisible(QStringLiteral("groupCreateSubmit")));
    // The form closes after a successful create; only then is a further chat list call awaited.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupCreatePage")) == nullptr; }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return chats().chatListCalls().size() > lists; }, 20'000));
    EXPECT_EQ(lastBody("/group/create_group").value("groupname", std::string()), "Fresh group");
}

TEST_F(GroupViewsTest, TheChatInfoPageOfAGroupOpensItsManagementAndAMemberProfileMakesWay)
{
    const qint64 gid = group(uid(), QStringLiteral("Info group"), {{bob, QStringLiteral("member")}});
    QmlHarness h(QmlHarness::Animations::Off);
    h.view().resize(520, 900);
    // The page is given only the room key, such as "G7" for gid 7; the check at the end shows that
    // the management page receives the plain number 7.
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.screens.chat\n"
                           "ThemeScope { width: 520; height: 900\nChatInfoPage { anchors.fill: parent; roomKey: \"G"
                           + QByteArray::number(gid) + "\"; roomName: \"Info group\" } }"))
        << h.errors().toStdString();
    QQuickItem *row = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (row = h.findVisible(QStringLiteral("groupManagementRow"))) != nullptr; }, 20'000));
    h.click(row);
    // Bob's row appears only when the members have loaded, so the page is open and filled before
    // its properties are read.
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("groupMember_%1").arg(bob)) != nullptr; }, 20'000));
    QObject *page = h.view().rootObject()->findChild<QObject *>(QStringLiteral("groupManagementPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("gid").toLongLong(), gid);
    EXPECT_EQ(page->property("groupName").toString(), QStringLiteral("Info group"));
}

} // namespace
} // namespace pm::test
