// SPDX-License-Identifier: GPL-3.0-or-later
// Forward cards and the merged history: the texts as tables, and the cards and page against the
// fake server's profiles.
#include "ActionsFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "core/Json.h"
#include "screens/chat/forwardcards/ForwardCardState.h"
#include "screens/chat/forwardcards/ForwardCardTexts.h"
#include "shell/router/RouteTable.h"

namespace pm::test {
namespace {

// Builds merged-forward bundles and checks how they are shown, from the plain text functions up to
// the QML card, the history page and a tap on a mention. item() makes the entries, and a bundle
// reaches the views as JSON turned into a QVariant, the same form the route hands on. Version and
// number of messages decide between the inline card and the merged card. Sender names may change
// after the first display, because a profile is fetched from the fake server when it is not
// cached, so several checks wait for a text instead of reading it once.
MergedForwardItem item(std::optional<qint64> uid, std::optional<QString> name, QString content = {},
                       std::optional<QString> hash = std::nullopt, std::optional<QString> file = std::nullopt)
{
    MergedForwardItem i;
    i.senderUid = uid;
    i.senderName = std::move(name);
    i.content = std::move(content);
    i.fileHash = std::move(hash);
    i.fileName = std::move(file);
    return i;
}

TEST(ForwardCardTexts, NamesSourcesCountsAndWhichCard)
{
    // Stands in for the profile cache: uid 7 has a name, and any other uid yields an empty string,
    // which must be read as "no profile".
    const ProfileNameLookup profiles = [](qint64 uid) { return uid == 7 ? QStringLiteral("Ann") : QString(); };
    struct NameCase {
        std::optional<qint64> uid;
        std::optional<QString> given;
        const char *language;
        const char *shown;
    };
    // The order of choice is the trimmed given name, then the profile's name, then "UID:" with the
    // number, then the localized word for unknown. So {42, "  "} falls through the blank name and
    // the empty lookup to "UID:42", {7, " Bo "} gives "Bo" although a profile exists, and -1
    // counts as no uid but does not hide a given name.
    const NameCase names[] = {
        {42, std::nullopt, "en", "UID:42"},     {42, QStringLiteral("  "), "zh", "UID:42"},
        {7, std::nullopt, "en", "Ann"},         {7, QStringLiteral(" Bo "), "en", "Bo"},
        {-1, std::nullopt, "en", "Unknown"},    {std::nullopt, std::nullopt, "och", "未知"},
        {-1, QStringLiteral("Cy"), "en", "Cy"},
    };
    for (const NameCase &c : names)
        EXPECT_EQ(senderDisplayName(c.uid, c.given, QLatin1String(c.language), profiles), QString::fromUtf8(c.shown))
            << c.shown;

    MergedForwardBundle b;
    // A room name of blanks counts as none, and then sourceIsGroup picks the fallback word. A real
    // name is trimmed and wins over the fallback even when the source is a group.
    b.sourceRoomName = QStringLiteral("  ");
    EXPECT_EQ(forwardSourceName(b, QStringLiteral("en")), QStringLiteral("Chat"));
    b.sourceIsGroup = true;
    EXPECT_EQ(forwardSourceName(b, QStringLiteral("en")), QStringLiteral("Group chat"));
    EXPECT_EQ(forwardSourceName(b, QStringLiteral("zh")), QStringLiteral("群聊"));
    b.sourceRoomName = QStringLiteral(" Team ");
    EXPECT_EQ(forwardSourceName(b, QStringLiteral("en")), QStringLiteral("Team"));

    // English needs a singular for 1 and a plural for 3; the Chinese forms differ by language
    // code, not by number.
    const QList<std::tuple<qint64, const char *, const char *>> counts{
        {1, "en", "1 message"}, {3, "en", "3 messages"}, {1, "zh", "1 条消息"}, {2, "och", "2 條訊息"}};
    for (const auto &[n, language, text] : counts)
        EXPECT_EQ(forwardedCountText(n, QLatin1String(language)), QString::fromUtf8(text));

    MergedForwardBundle one;
    // The inline card needs version 1 and no more than one message. Two messages in version 1, or
    // a single one without a version, give the merged card.
    one.version = 1;
    one.messages = {item(1, QStringLiteral("a"))};
    EXPECT_TRUE(showsInline(one));
    one.messages.clear();
    EXPECT_TRUE(showsInline(one)) << "version 1 with none is still the inline card";
    one.messages = {item(1, {}), item(2, {})};
    EXPECT_FALSE(showsInline(one));
    MergedForwardBundle unversioned; // read as 2
    unversioned.messages = {item(1, {})};
    EXPECT_FALSE(showsInline(unversioned));
}

class ForwardCardsTest : public ActionsTest {};

TEST_F(ForwardCardsTest, TheUidStandsUntilTheProfileArrivesThenTheNameWithoutReopening)
{
    const qint64 zed = fake.server->state().addAccount(QStringLiteral("zed"), QStringLiteral("zed-password"));
    // Nothing may be cached for this new account, or the first check of the sender would see the
    // name at once and the UID stage would go untested.
    ASSERT_FALSE(ForwardCardState::cachedProfile(zed));
    MergedForwardBundle b;
    b.version = 1;
    b.messages = {item(zed, std::nullopt, QStringLiteral("**hi**"))};
    ForwardCardState card;
    // The bundle passes through JSON into a QVariant, so the state has to parse it as it would one
    // coming from QML.
    card.setBundle(json::toVariant(b.toJson()));
    EXPECT_TRUE(card.inlineCard());
    // Read straight after setBundle(), before events are processed, so the profile cannot have
    // arrived yet. The same card object must then change to "zed" without a second setBundle().
    EXPECT_EQ(card.firstSender(), QStringLiteral("UID:") + QString::number(zed));
    EXPECT_EQ(card.fromText(), QStringLiteral("From Chat"));
    // The state gives the content with its Markdown marks untouched; formatting is not done at
    // this level.
    EXPECT_EQ(card.firstContent(), QStringLiteral("**hi**"));
    ASSERT_TRUE(waitUntil([&] { return card.firstSender() == QStringLiteral("zed"); }, 20'000));
    EXPECT_TRUE(ForwardCardState::cachedProfile(zed));

    // An unknown uid: the UID form stays.
    MergedForwardBundle lost;
    // The card is reused, so the new bundle must also replace the name "zed" resolved for the
    // previous one.
    lost.version = 1;
    lost.messages = {item(987654, std::nullopt)};
    card.setBundle(json::toVariant(lost.toJson()));
    EXPECT_EQ(card.firstSender(), QStringLiteral("UID:987654"));
    // Lets pending events run before the second look, so a late answer that blanked or replaced
    // the UID form would show.
    processEvents();
    EXPECT_EQ(card.firstSender(), QStringLiteral("UID:987654"));
}

TEST_F(ForwardCardsTest, TheMergedCardAndItsHistoryPage)
{
    MergedForwardBundle b;
    b.sourceRoomName = QStringLiteral(" ");
    b.sourceIsGroup = true;
    b.messageCount = 0; // no count line; the items are listed all the same
    // The three entries cover different rows: text with a uid but no name, a file with a hash and
    // no sender, and a file with both a given sender name and a file name.
    b.messages = {item(peer, std::nullopt, QStringLiteral(" first ")),
                  item(-1, std::nullopt, {}, QStringLiteral("abc123")),
                  item(peer, QStringLiteral("Bobby"), {}, QStringLiteral("h2"), QStringLiteral("notes.pdf"))};
    const QVariant bundle = json::toVariant(b.toJson());

    QmlHarness h(QmlHarness::Animations::Off);
    // The bundle is set as a property of the root item and reaches the card through a binding. The
    // root also counts historyRequested signals, which makes the click visible to the test.
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 480; height: 640
    property int opened: 0
    ForwardCard { objectName: "card"; width: 320; bundle: parent.bundle; onHistoryRequested: parent.opened++ }
    property var bundle: null
})",
                           {{QStringLiteral("bundle"), bundle}}))
        << h.errors().toStdString();
    ASSERT_NE(h.findVisible(QStringLiteral("mergedForwardCard")), nullptr);
    // The blank room name is replaced by the group fallback here as well, so card and page agree
    // on the source.
    EXPECT_EQ(h.find(QStringLiteral("mergedTitle"))->property("text").toString(),
              QStringLiteral("Redirected history from Group chat"));
    EXPECT_FALSE(h.find(QStringLiteral("mergedCount"))->isVisible());
    h.click(QStringLiteral("mergedForwardCard"));
    EXPECT_EQ(h.root()->property("opened").toInt(), 1);

    QmlHarness page(QmlHarness::Animations::Off);
    ASSERT_TRUE(page.loadText(R"(
import QtQuick
import Pellmar.screens.chat
MergedForwardHistoryPage { width: 480; height: 640 }
)",
                              {{QStringLiteral("args"), QVariantMap{{QStringLiteral("bundle"), bundle}}}}))
        << page.errors().toStdString();
    EXPECT_EQ(page.find(QStringLiteral("mergedHistoryTitle"))->property("text").toString(),
              QStringLiteral("Redirected history · Group chat"));
    EXPECT_FALSE(page.find(QStringLiteral("mergedHistoryCount"))->isVisible());
    // The rows are collected after frames have passed, so the list has had the chance to create
    // its delegates.
    ASSERT_TRUE(page.waitFrames());
    QStringList senders, files;
    for (QQuickItem *i : page.findAll(QStringLiteral("mergedHistorySender")))
        senders << i->property("text").toString();
    // A row without a file can still have the file item, only hidden, so hidden ones are skipped;
    // otherwise the text entry could add a line of its own.
    for (QQuickItem *i : page.findAll(QStringLiteral("mergedHistoryFile")))
        if (i->isVisible())
            files << i->property("text").toString();
    ASSERT_EQ(senders.size(), 3);
    // Both forms are right: the peer's profile may or may not have arrived by the time the row is
    // read.
    EXPECT_TRUE(senders[0] == QStringLiteral("bob") || senders[0] == QStringLiteral("UID:") + QString::number(peer));
    EXPECT_EQ(senders[1], QStringLiteral("Unknown"));
    EXPECT_EQ(senders[2], QStringLiteral("Bobby"));
    // The hash stands in when there is no file name: the second entry shows "abc123", while the
    // third shows "notes.pdf" and not "h2".
    EXPECT_EQ(files, (QStringList{QStringLiteral("abc123"), QStringLiteral("notes.pdf")}));

    // The route hands the bundle to the page; a bundle without messages reads "No content".
    const std::optional<router::RouteMatch> m = router::RouteTable::app().match(QStringLiteral("/forward/history"),
                                                                                bundle);
    // The bundle travels as the route's extra value, not in the path, and must come out unchanged
    // in the page's arguments.
    ASSERT_TRUE(m);
    const router::PageSpec spec = router::RouteTable::app().pageFor(*m);
    EXPECT_EQ(spec.screen, QStringLiteral("MergedForwardHistoryPage"));
    EXPECT_EQ(spec.args.value(QStringLiteral("bundle")), bundle);
    QmlHarness empty(QmlHarness::Animations::Off);
    // No args are given at all, so the page has to cope with a missing bundle, not just with an
    // empty message list.
    ASSERT_TRUE(empty.loadText(
        "import QtQuick\nimport Pellmar.screens.chat\nMergedForwardHistoryPage { width: 400; height: 400 }"));
    EXPECT_TRUE(empty.find(QStringLiteral("mergedHistoryEmpty"))->isVisible());
    EXPECT_EQ(empty.find(QStringLiteral("mergedHistoryEmpty"))->property("text").toString(),
              QStringLiteral("No content"));
}

TEST_F(ForwardCardsTest, AMentionTapOpensTheProfileFromTheCardTheHistoryAndABubble)
{
    // Two bundles are needed, as version 1 with one message suits the inline card, while the
    // unversioned one with two messages is for the history page.
    MergedForwardBundle one;
    one.version = 1;
    one.messages = {item(peer, std::nullopt, QStringLiteral("ask @bob about it"))};
    MergedForwardBundle merged;
    merged.messages = {item(peer, std::nullopt, QStringLiteral("ask @bob about it")),
                       item(peer, std::nullopt, QStringLiteral("later"))};
    // The text holds the name "@bob", yet the expected location holds the uid, so the tap has to
    // resolve one to the other.
    const QString profile = QStringLiteral("/user/") + QString::number(peer);

    // Each view as the chat holds it: the screen has the router, the views below give none.
    const char *views[] = {
        "ForwardCard { width: 320; bundle: root.inlineBundle }",
        "MergedForwardHistoryPage { width: 480; height: 600; router: root.router; args: ({ bundle: root.mergedBundle }) }",
        "MarkdownMessageBody { width: 320; text: \"ask @bob about it\"; selectable: true; shrinkWrap: true }",
    };
    // A fresh harness for each view means "opened" starts empty, so a location recorded for one
    // view cannot satisfy the check of the next.
    for (const char *view : views) {
        QmlHarness h(QmlHarness::Animations::Off);
        // The view's line is spliced into a common root whose router merely stores the pushed
        // location. Both bundles are set for every view, though a view uses at most one of them.
        ASSERT_TRUE(h.loadText(QByteArray(R"(
import QtQuick
import Pellmar
import Pellmar.screens.chat
Item {
    id: root
    width: 480; height: 640
    property var inlineBundle: null
    property var mergedBundle: null
    property string opened
    property var router: QtObject { function push(location: string, extra: var) { root.opened = location } }
    Column { anchors.fill: parent; )")
                                   + view + R"( }
})",
                               {{QStringLiteral("inlineBundle"), json::toVariant(one.toJson())},
                                {QStringLiteral("mergedBundle"), json::toVariant(merged.toJson())}}))
            << view << h.errors().toStdString();
        QQuickItem *chip = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (chip = h.findVisible(QStringLiteral("mentionChip"))) != nullptr; }))
            << view;
        // The chip can exist before the layout has come to rest. Clicking earlier could hit the
        // place it has just left.
        ASSERT_TRUE(h.waitSettled());
        h.click(chip);
        EXPECT_TRUE(waitUntil([&] { return h.root()->property("opened").toString() == profile; }, 20'000))
            << view << ": " << h.root()->property("opened").toString().toStdString();
    }
}

} // namespace
} // namespace pm::test
