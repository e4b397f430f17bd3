// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's views offscreen: the info button opens the chat info page, its room search finds a
// message, and the hit closes both pages and flashes the message in the chat.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"

namespace pm::test {
namespace {

// Seeds room U42 with 31 messages, loads the chat screen for it and then works through clicks and
// typing alone: info button, search row, search field, hit. Each step waits until the next item is
// visible and a few frames have passed, because the following click needs an item that is built
// and in place. The end is read from the chat's state and from the two pages being gone.
class ScreenFlowTest : public ChatDetailTest {};

const QByteArray kScreenQml = R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 420; height: 640
    ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) }
})";

TEST_F(ScreenFlowTest, ARoomSearchHitFromTheInfoPageIsJumpedToInTheChat)
{
    history().addMessages(QStringLiteral("U42"), 20, 42);
    // Twenty messages before it and ten after it put the needle inside the list, so the jump must
    // reach a row that is neither the oldest nor the newest.
    const qint64 seq = history().addMessage(QStringLiteral("U42"), 42, QStringLiteral("the needle we look for"));
    history().addMessages(QStringLiteral("U42"), 10, 42);
    // The highlight is reported by mid, while adding a message gives back its seq, so the mid is
    // looked up here.
    const qint64 mid = history().message(QStringLiteral("U42"), seq)->at("mid").get<qint64>();
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(kScreenQml)) << h.errors().toStdString();
    auto *state = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    // 20 + 1 + 10 = 31: the whole history is loaded before the first click.
    ASSERT_TRUE(waitUntil([&] { return state->roomMessages().size() == 31 && !state->loadingMessages(); }, 20'000));
    ASSERT_TRUE(h.waitFrames());

    h.click(QStringLiteral("chatDetailInfo"));
    QQuickItem *search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = h.findVisible(QStringLiteral("searchRow"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    h.click(search);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = h.findVisible(QStringLiteral("chatSearchField"))) != nullptr; }));
    ASSERT_TRUE(h.waitFrames());
    h.typeText(field, QStringLiteral("needle"));
    advance(250);
    QQuickItem *hit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hit = h.findVisible(QStringLiteral("chatSearchHit"))) != nullptr; }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    h.click(hit);

    ASSERT_TRUE(waitUntil([&] { return state->highlightedMid() == mid; }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("chatInfoPage")) == nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("chatSearchPage")), nullptr);
}

} // namespace
} // namespace pm::test
