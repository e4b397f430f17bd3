// SPDX-License-Identifier: GPL-3.0-or-later
// The sync banner of a chat room: its texts as real syncs run against the fake server, and the
// view offscreen as it unrolls, cross-fades and collapses.
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/SyncStatusBannerState.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/realtime/sync/SyncTestSupport.h"

#include <QSignalSpy>

// GoogleTest finds this overload through the namespace of QString, so it has to stay global. With
// it a failed comparison prints readable text, also for the elements of a QStringList.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using namespace pm::test;

namespace {

const QString kRoom = QStringLiteral("G1");

// Records the banner's whole course and not just its end: each changed signal adds one entry to
// seen, so a test can compare the order of texts after a sync has run.
class SyncStatusBannerTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // The active language is shared by the process and some tests replace it, so each test
        // starts from English again.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        banner = std::make_unique<SyncStatusBannerState>();
        // The room is set before the signal is connected, so seen starts without anything this
        // call may report.
        banner->setRoom(kRoom);
        // A hidden banner gets its own mark, which keeps it apart from one that is shown with an
        // empty text.
        QObject::connect(banner.get(), &SyncStatusBannerState::changed, banner.get(),
                         [this] { seen.append(banner->shown() ? banner->text() : QStringLiteral("<hidden>")); });
    }
    void TearDown() override
    {
        // The banner goes before the services of the base fixture, and its connection, which
        // writes to seen, goes with it.
        banner.reset();
        SyncTest::TearDown();
    }

    std::unique_ptr<SyncStatusBannerState> banner;
    QStringList seen; // every text the banner went through
};

TEST_F(SyncStatusBannerTest, TextsFollowTheSyncInEachLanguage)
{
    struct Language {
        const AppLocalizations *l10n;
        QStringList expected;
    };
    const std::vector<Language> languages = {
        {&AppLocalizationsEn::instance(),
         {"Syncing chat history...", "Syncing history: 100 messages in round 1",
          "Syncing history: 120 messages in round 2", "Sync complete: 120 messages", "<hidden>"}},
        {&AppLocalizationsZh::instance(),
         {"正在同步聊天记录...", "正在同步历史消息：第 1 轮，共 100 条", "正在同步历史消息：第 2 轮，共 120 条",
          "同步完成：共 120 条消息", "<hidden>"}},
        {&AppLocalizationsOch::instance(),
         {"正在同步聊天記錄...", "正在同步歷史消息：第 1 輪，共 100 條", "正在同步歷史消息：第 2 輪，共 120 條",
          "同步完成：共 120 條消息", "<hidden>"}},
    };
    // One message ahead of the loop lets the first pass, too, adopt the seq of an existing message
    // and not that of an empty room.
    rooms().addMessages(kRoom, 1);
    for (const Language &language : languages) {
        SCOPED_TRACE(language.l10n->localeName().toStdString());
        L10n::instance().setActive(language.l10n);
        // Drops the previous language's position and progress. Clearing seen comes after it, so
        // nothing reported by the switch or the reset is counted.
        sync().reset();
        seen.clear();
        rooms().addMessages(kRoom, 120);
        // Puts the local position exactly 120 messages behind the server. The replies then bring
        // 100 and 20, and as the count is a running total, round 2 reads 120.
        run(kRoom, sync().adoptRoomSeq(kRoom, rooms().room(kRoom).currentSeq - 120));
        // 120 messages in two replies.
        EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
        EXPECT_TRUE(banner->shown());
        // Steps to the last millisecond of the completion mark; the single one after it must hide
        // the banner.
        advance(MessageSyncService::kDoneMarkMs - 1);
        EXPECT_TRUE(banner->shown());
        advance(1);
        EXPECT_FALSE(banner->shown());
        EXPECT_EQ(banner->text(), QString());
        // Drops every later repeat, not just adjacent ones. That works because the five expected
        // entries differ from each other.
        seen.removeDuplicates();
        EXPECT_EQ(seen, language.expected);
    }
}

TEST_F(SyncStatusBannerTest, EmptySyncsRepeatedSyncsAndQuietOnes)
{
    // A sync that brings nothing still reports its end with no messages.
    rooms().addMessages(kRoom, 5);
    run(kRoom, sync().establishBaseline(kRoom));
    EXPECT_EQ(seen, (QStringList{"Syncing chat history...", "Sync complete: 0 messages"}));

    // A second sync inside the completion mark replaces it without collapsing.
    seen.clear();
    advance(1000);
    rooms().addMessages(kRoom, 2);
    EXPECT_TRUE(run(kRoom, sync().syncIncremental(kRoom)));
    // Compared without removing repeats, so changed has to fire once for each text, and no hidden
    // mark may stand between the two syncs.
    EXPECT_EQ(seen,
              (QStringList{"Syncing chat history...", "Syncing history: 2 messages in round 1",
                           "Sync complete: 2 messages"}));
    advance(MessageSyncService::kDoneMarkMs);
    EXPECT_FALSE(banner->shown());

    // A quiet catch-up shows nothing; another room's sync neither.
    seen.clear();
    rooms().addMessages(kRoom, 3);
    run(kRoom, sync().backgroundCatchUp(kRoom));
    // The baseline delivered none of its 5 messages, so these are the 2 of the incremental sync
    // and the 3 of the quiet one.
    EXPECT_EQ(deliveredSeqs(kRoom).size(), 5);
    rooms().addMessages(QStringLiteral("G2"), 3);
    run(QStringLiteral("G2"), sync().establishBaseline(QStringLiteral("G2")));
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u'|').toStdString();

    // A gap in the live stream does.
    rooms().addMessages(kRoom, 3);
    // The room now has 13 messages and the client stands at the 10th. Announcing the last one
    // leaves the 11th and 12th missing, hence the 2 messages below.
    sync().noteRoomSeq(kRoom, withSeq(rooms().room(kRoom).currentSeq));
    EXPECT_TRUE(banner->shown());
    ASSERT_TRUE(settle(kRoom));
    EXPECT_EQ(banner->text(), QStringLiteral("Sync complete: 2 messages"));

    // No language chosen yet: shown, without a text.
    L10n::instance().setActive(nullptr);
    EXPECT_TRUE(banner->shown());
    EXPECT_EQ(banner->text(), QString());
}

const QByteArray kBannerQml = R"(
import QtQuick
import Pellmar
Item {
    width: 480; height: 200
    property alias banner: view
    SyncStatusBanner { id: view; width: parent.width; shown: false; text: "" }
})";

TEST_F(SyncStatusBannerTest, ViewUnrollsCrossFadesAndCollapses)
{
    // Animations stay on here, since several checks look at the view halfway through a change.
    QmlHarness h;
    ASSERT_TRUE(h.loadText(kBannerQml)) << h.errors().toStdString();
    QQuickItem *view = h.find(QStringLiteral("syncStatusBanner"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->height(), 0);
    EXPECT_FALSE(view->isVisible());

    view->setProperty("text", QStringLiteral("Syncing chat history..."));
    view->setProperty("shown", true);
    EXPECT_EQ(view->height(), 0); // it unrolls, it does not jump
    ASSERT_TRUE(waitUntil([&] { return shownOpacity(h.find(QStringLiteral("syncStatusStrip"))) == 1; }));
    ASSERT_TRUE(h.waitSettled());
    // Measured once the view is at rest and used as the reference for every later height; the
    // bounds are loose because the exact value depends on the font.
    const qreal lineHeight = view->height();
    EXPECT_GT(lineHeight, 10);
    EXPECT_LT(lineHeight, 40); // one line
    EXPECT_EQ(view->property("displayedText").toString(), QStringLiteral("Syncing chat history..."));

    // A new text comes in over the old one and keeps the strip one line high.
    view->setProperty("text", QStringLiteral("Syncing history: 100 messages in round 1"));
    // Two text items take turns: the first still holds the old text while the second receives the
    // new one.
    QQuickItem *first = h.find(QStringLiteral("syncStatusText0"));
    QQuickItem *second = h.find(QStringLiteral("syncStatusText1"));
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("Syncing history: 100 messages in round 1"));
    EXPECT_GT(first->opacity(), 0); // still fading out
    ASSERT_TRUE(h.waitSettled());
    EXPECT_TRUE(waitUntil([&] { return second->opacity() == 1; }, 3000)) << second->opacity();
    EXPECT_EQ(first->opacity(), 0);
    EXPECT_EQ(second->opacity(), 1);
    EXPECT_EQ(view->height(), lineHeight);

    // A long text stays on one line.
    view->setProperty("text", QString(400, u'x'));
    ASSERT_TRUE(h.waitSettled());
    // The 400 letters have no space to wrap at and are far wider than the 480 px item, yet the
    // height must not change.
    EXPECT_EQ(view->height(), lineHeight);

    view->setProperty("shown", false);
    EXPECT_GT(view->height(), 0); // it rolls back up
    // The view stays visible while it rolls up and turns invisible at the end, so visibility is
    // what to wait for.
    ASSERT_TRUE(waitUntil([&] { return !view->isVisible(); }));
    EXPECT_EQ(view->height(), 0);
}

TEST_F(SyncStatusBannerTest, ViewFedByTheStateShowsTheSyncAndGoes)
{
    QmlHarness h(QmlHarness::Animations::Off);
    const QByteArray qml = R"(
import QtQuick
import Pellmar
Item {
    width: 480; height: 200
    SyncStatusBannerState { id: syncState; room: "G1" }
    SyncStatusBanner { width: parent.width; shown: syncState.shown; text: syncState.text }
})";
    ASSERT_TRUE(h.loadText(qml)) << h.errors().toStdString();
    QQuickItem *view = h.find(QStringLiteral("syncStatusBanner"));
    ASSERT_NE(view, nullptr);
    rooms().addMessages(kRoom, 3);
    // The state created in QML follows the same room as the fixture's banner and hears the same
    // sync. A baseline brings no messages, so the text counts 0 although the room has 3.
    run(kRoom, sync().establishBaseline(kRoom));
    ASSERT_TRUE(h.waitSettled());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->property("displayedText").toString(), QStringLiteral("Sync complete: 0 messages"));
    advance(MessageSyncService::kDoneMarkMs);
    ASSERT_TRUE(h.waitSettled());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->height(), 0);
}

} // namespace
