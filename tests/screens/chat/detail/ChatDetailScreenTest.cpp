// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's view offscreen: its list feeds the scroll rules the way a user's scrolling does.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"

#include <QQmlComponent>

namespace pm::test {
namespace {

// Loads the QML screen offscreen and checks it together with the ChatDetailState behind it. The
// two message tests fill the fake server's history before loading the QML, because the screen asks
// for its first page as it opens. They then find items by object name, and the scroll test also
// moves the list by writing contentY and reads the result from the state and its scroll
// controller. The last test only asks the router for the screen's component and waits until it has
// compiled.
class ChatDetailScreenTest : public ChatDetailTest {};

// The parentheses around the args object make QML read it as an expression instead of a script
// block. The bare id 42 has to arrive in the state as the room key U42.
const QByteArray kScreenQml = R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 420; height: 640
    ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) }
})";

TEST_F(ChatDetailScreenTest, TheListFeedsTheScrollRulesAndLoadsOlderOnceAtTheTop)
{
    // At 50 messages a page, 120 leave more on the server even after one older page, so a surplus
    // request would be seen.
    history().addMessages(QStringLiteral("U42"), 120, 42);
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(kScreenQml)) << h.errors().toStdString();
    auto *state = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return state->roomMessages().size() == 50 && !state->loadingMessages(); }, 20'000));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(state->roomKey(), QStringLiteral("U42"));
    ASSERT_NE(h.findVisible(QStringLiteral("messageMarkdown")), nullptr);
    MessageScrollController *controller = state->roomStateNotifier()->scrollController();
    EXPECT_TRUE(controller->hasPosition());
    EXPECT_GT(controller->maxExtent(), 0);
    // Offset 0 is the newest message; the offset grows towards the oldest.
    EXPECT_NEAR(controller->offset(), 0, 1);
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 1);
    ASSERT_TRUE(waitReads(1));
    EXPECT_EQ(reads().first().second, newestMid(QStringLiteral("U42")));

    // The user drags to the oldest message: one older page, and the way back down shows.
    QQuickItem *list = h.find(QStringLiteral("messageList"));
    // originY is the top edge of the content, where the oldest loaded row lies. It is read from
    // the list because a ListView may move its origin as rows are built.
    list->setProperty("contentY", list->property("originY"));
    EXPECT_TRUE(state->loadingOlder());
    // A second movement near the top while the page is still loading. It must not start another
    // request, so the count below stays at 2.
    list->setProperty("contentY", list->property("originY").toDouble() + 10);
    ASSERT_TRUE(waitIdle(*state));
    EXPECT_EQ(historyCallsFor(QStringLiteral("U42")).size(), 2);
    EXPECT_EQ(state->roomMessages().size(), 100);
    EXPECT_TRUE(state->showBackToBottom());
    QQuickItem *back = h.findVisible(QStringLiteral("backToBottomButton"));
    ASSERT_NE(back, nullptr);
    h.click(back);
    ASSERT_TRUE(waitUntil([&] { return !state->showBackToBottom(); }));
    // Rows built at the newest end settle their heights a frame later; the list stays on the newest.
    EXPECT_TRUE(waitUntil([&] { return std::abs(controller->offset()) <= 1; })) << controller->offset();
}

TEST_F(ChatDetailScreenTest, StickerCodesDrawAsStickersAndMarkupStaysText)
{
    // Markdown off: the text shows as it stands.
    setSetting(QStringLiteral("enableMarkdownRendering"), false);
    history().addMessage(QStringLiteral("U42"), 42,
                         QStringLiteral("<b>bold</b> <img src=\"http://127.0.0.1:1/x.png\">"));
    // A message with a sticker code is drawn by another item than the plain one above, so the two
    // are looked for under different names.
    history().addMessage(QStringLiteral("U42"), 42, QStringLiteral("look :cat+smile: here"));
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(kScreenQml)) << h.errors().toStdString();
    QQuickItem *sticker = nullptr;
    // The assignment inside the condition keeps the item that ended the wait, so it need not be
    // searched for again.
    ASSERT_TRUE(
        waitUntil([&] { return (sticker = h.findVisible(QStringLiteral("messageStickerText"))) != nullptr; }, 20'000));
    EXPECT_EQ(sticker->property("text").toString(), QStringLiteral("look :cat+smile: here"));
    QQuickItem *plain = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (plain = h.findVisible(QStringLiteral("messageBubbleText"))) != nullptr; }));
    // With PlainText the tags are shown as characters and the img source is not loaded.
    EXPECT_EQ(plain->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(plain->property("text").toString().startsWith(QStringLiteral("<b>bold</b>")));
}

TEST_F(ChatDetailScreenTest, TheRouteBuildsTheScreen)
{
    QmlHarness h;
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar.shell\nItem { property var screens: RoutedScreens {} }"))
        << h.errors().toStdString();
    QVariant component;
    // Functions declared in QML take and return QVariant when called from C++, so the types given
    // here must be QVariant or the call is not matched.
    ASSERT_TRUE(QMetaObject::invokeMethod(h.root()->property("screens").value<QObject *>(), "component",
                                          Q_RETURN_ARG(QVariant, component), Q_ARG(QVariant, "ChatDetailScreen")));
    auto *made = component.value<QQmlComponent *>();
    ASSERT_NE(made, nullptr);
    // The component may load asynchronously. The wait ends on success and on error alike, and the
    // next check tells them apart and prints the QML errors.
    EXPECT_TRUE(waitUntil([&] { return made->status() != QQmlComponent::Loading; }));
    EXPECT_EQ(made->status(), QQmlComponent::Ready) << made->errorString().toStdString();
}

} // namespace
} // namespace pm::test
