// SPDX-License-Identifier: GPL-3.0-or-later
// The forward picker as a user meets it through the router, offscreen: the search, the two
// dialogs, staying or going afterwards, and the route opened without a message.
#include "ForwardFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/ChatDetailState.h"
#include "shell/alerts/AlertService.h"
#include "shell/root/ServiceWiring.h"
#include "shell/router/AppRouter.h"

using namespace pm;
using namespace pm::test;

namespace {

// Drives the forward picker through a router and a loaded QML scene, from the tap on a row to the
// chat the user ends up in. Every test starts on Bob's chat; most then push /forward with a
// message, while the last one goes through the chat screen's own forward call. Tests find items by
// name and poll for the state they expect. The router's location tells where the user is, the
// alert texts tell which dialog is open, and sendBodies() tells whether anything was sent. The
// root item puts snackbar host, pages and alert layer in one tree, so a single search reaches them
// all.
const QByteArray kRootQml = R"(
import QtQuick
import Pellmar
Item {
    id: root
    width: 800; height: 700
    required property AppRouter appRouter
    SnackbarHost {
        anchors.fill: parent
        RouterView { anchors.fill: parent; router: root.appRouter }
        AlertLayer {}
    }
})";

class ForwardPickerViewTest : public ForwardTest {
protected:
    void SetUp() override
    {
        ForwardTest::SetUp();
        root::wireChatData();
        env.session.hasProfile = env.session.hasUid = true;
        // The callback reads the env member each time it is called, so the two session flags are
        // set before the router exists and the fixture has to outlive it.
        appRouter = std::make_unique<router::AppRouter>(false, true, [this] { return env; });
        // The root item declares appRouter as a required property, so it must be passed with the
        // load: QML does not create the item without it.
        ASSERT_TRUE(h.loadText(kRootQml, {{QStringLiteral("appRouter"), QVariant::fromValue(appRouter.get())}}))
            << h.errors().toStdString();
        // Gives the picker a page to return to. Closing it or choosing to stay is checked against
        // this location.
        appRouter->push(QStringLiteral("/chat/") + bobKey);
    }
    void TearDown() override
    {
        // The scene goes first because its RouterView holds the router, then the router, and last
        // the server and stores of the base fixture.
        h.view().setSource(QUrl());
        appRouter.reset();
        ForwardTest::TearDown();
    }

    /// Opens the picker for a message, as the message menu does, with the test's account.
    ForwardTargetPickerState *openPicker()
    {
        appRouter->push(QStringLiteral("/forward"), QVariant::fromValue(textMessage()));
        ForwardTargetPickerState *picker = nullptr;
        // The one that stays: the chat frame below may build the page for a moment before it
        // makes way for the plain page.
        waitUntil([&] {
            const auto pickers = h.root()->findChildren<ForwardTargetPickerState *>();
            // Two pickers at once count as none, and the pointer falls back to null until a single
            // one is left.
            picker = pickers.size() == 1 ? pickers.front() : nullptr;
            return picker != nullptr;
        });
        // The test's account must be in place before a row is confirmed. After a timeout the
        // caller gets null, and since the EXPECT below does not end the test, callers check the
        // result with ASSERT.
        if (picker)
            picker->setPorts(ports());
        EXPECT_NE(picker, nullptr);
        return picker;
    }
    QQuickItem *visible(const QString &name)
    {
        QQuickItem *item = nullptr;
        // Waits up to ten seconds for the item. A miss is recorded as a failure under the item's
        // name, and null is returned.
        waitUntil([&] { return (item = h.findVisible(name)) != nullptr; }, 10'000);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }
    QString textOf(const QString &name)
    {
        // Looks once, without waiting, and gives an empty string while the item is not shown. That
        // makes it fit for polling inside waitUntil; a direct read needs the item to be on screen
        // already.
        QQuickItem *item = h.findVisible(name);
        return item ? item->property("text").toString() : QString();
    }
    /// Taps a row and waits for the confirmation.
    void tapAndConfirm(const QString &roomKey)
    {
        // Ends with the second dialog open, so the caller's next alertButton_0 or alertButton_1
        // means stay or go, no longer cancel or confirm. The ASSERTs leave only this helper: after
        // a failure the calling test still runs on.
        h.click(visible(QStringLiteral("forwardTarget_") + roomKey));
        ASSERT_TRUE(waitUntil([&] { return textOf("alertTitle") == QStringLiteral("Forward this message?"); }));
        h.click(visible(QStringLiteral("alertButton_1"))); // Confirm
        ASSERT_TRUE(waitUntil(
            [&] { return textOf("alertPlainMessage") == QStringLiteral("Where to go after forwarding?"); }, 10'000));
    }
    int openAlerts() const { return AlertService::instance().openCount(); }

    // Declared ahead of the router, whose callback reads it: members are destroyed in reverse
    // order, so env goes last of the three.
    router::RouteEnvironment env;
    std::unique_ptr<router::AppRouter> appRouter;
    QmlHarness h{QmlHarness::Animations::Off};
};

TEST_F(ForwardPickerViewTest, WithoutAMessageOnlyForwardFailedShows)
{
    // No extra, a plain text and a map that even carries mid 900 must all fail: only a real
    // ChatMessage in the variant opens the picker.
    for (const QVariant &extra :
         {QVariant(), QVariant(QStringLiteral("a text")), QVariant(QVariantMap{{QStringLiteral("mid"), 900}})}) {
        appRouter->push(QStringLiteral("/forward"), extra);
        EXPECT_TRUE(waitUntil([&] { return textOf("routeErrorText") == QStringLiteral("Forward failed"); }));
        EXPECT_EQ(h.findVisible(QStringLiteral("forwardTargetPicker")), nullptr);
        EXPECT_EQ(h.root()->findChild<ForwardTargetPickerState *>(), nullptr);
        // Back to Bob's chat, so that each case starts from the same stack and its error text is
        // not the one left by the case before.
        ASSERT_TRUE(appRouter->pop());
    }
    // The same route with a proper message works right after the three failures, with no error
    // text left over.
    ForwardTargetPickerState *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->message());
    EXPECT_EQ(picker->message()->mid(), 900);
    EXPECT_NE(visible(QStringLiteral("forwardTargetPicker")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("routeErrorText")), nullptr);
}

TEST_F(ForwardPickerViewTest, TypingNarrowsTheListAndSaysWhenNothingMatches)
{
    ASSERT_NE(openPicker(), nullptr);
    EXPECT_EQ(textOf("forwardTitle"), QStringLiteral("Forward"));
    for (const QString &key : {bobKey, carolKey, QStringLiteral("G5"), QStringLiteral("G12")})
        EXPECT_NE(visible(QStringLiteral("forwardTarget_") + key), nullptr) << key.toStdString();
    EXPECT_EQ(h.findVisible(QStringLiteral("forwardTarget_U999")), nullptr); // not a contact

    h.typeText(visible(QStringLiteral("forwardSearchField")), QStringLiteral("WORK"));
    // Bob's row going away shows that the search has taken hold; only then does finding G12 say
    // anything about the filter.
    EXPECT_TRUE(waitUntil([&] { return h.findVisible(QStringLiteral("forwardTarget_") + bobKey) == nullptr; }));
    EXPECT_NE(h.findVisible(QStringLiteral("forwardTarget_G12")), nullptr);

    h.typeText(visible(QStringLiteral("forwardSearchField")), QStringLiteral("zz"));
    EXPECT_TRUE(waitUntil([&] { return textOf("emptyStateTitle") == QStringLiteral("No results found"); }));
    EXPECT_EQ(h.findVisible(QStringLiteral("forwardTarget_G12")), nullptr);

    h.click(visible(QStringLiteral("forwardCloseButton")));
    EXPECT_TRUE(waitUntil([&] { return appRouter->location() == QStringLiteral("/chat/") + bobKey; }));
}

TEST_F(ForwardPickerViewTest, CancellingTheConfirmationSendsNothing)
{
    ASSERT_NE(openPicker(), nullptr);
    h.click(visible(QStringLiteral("forwardTarget_G5")));
    ASSERT_TRUE(waitUntil([&] { return textOf("alertTitle") == QStringLiteral("Forward this message?"); }));
    EXPECT_EQ(textOf("alertPlainMessage"), QStringLiteral("Forward this message to Hiking club?"));
    EXPECT_EQ(textOf("alertButton_0"), QStringLiteral("Cancel"));
    EXPECT_EQ(textOf("alertButton_1"), QStringLiteral("Confirm"));
    h.click(visible(QStringLiteral("alertButton_0")));
    ASSERT_TRUE(waitUntil([&] { return openAlerts() == 0; }));
    // A send or a page change set off by the cancel could come a little later, so some frames pass
    // before the test claims that nothing happened.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(sendBodies().isEmpty());
    EXPECT_EQ(appRouter->location(), QStringLiteral("/forward"));
}

TEST_F(ForwardPickerViewTest, DismissingTheAfterForwardDialogKeepsThePickerThenStayReturns)
{
    ASSERT_NE(openPicker(), nullptr);
    tapAndConfirm(QStringLiteral("G5"));
    EXPECT_EQ(sendBodies().size(), 1);
    EXPECT_EQ(textOf("snackbarText"), QStringLiteral("Forwarded"));
    EXPECT_EQ(textOf("alertButton_0"), QStringLiteral("Stay in current chat"));
    EXPECT_EQ(textOf("alertButton_1"), QStringLiteral("Go to this chat"));
    // Escape once the panel takes keys (it may still be opening on a loaded machine).
    ASSERT_TRUE(waitUntil([&] {
        // Key events go to the item with focus, so an Escape sent before the panel has it would
        // not reach the dialog.
        QQuickItem *panel = h.findVisible(QStringLiteral("alertPanel"));
        return panel && panel->hasActiveFocus();
    }));
    h.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return openAlerts() == 0; }));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(appRouter->location(), QStringLiteral("/forward"));
    // Dismissing answers neither stay nor go: the message to G5 is already sent, and the picker
    // stays usable for another target.
    EXPECT_NE(visible(QStringLiteral("forwardTarget_G12")), nullptr);

    // Another target, and this time stay: back in the chat the message came from.
    tapAndConfirm(QStringLiteral("G12"));
    h.click(visible(QStringLiteral("alertButton_0")));
    EXPECT_TRUE(waitUntil([&] { return appRouter->location() == QStringLiteral("/chat/") + bobKey; }));
    // One send for G5 and one for G12: dismissing the first dialog neither repeated nor took back
    // its forward.
    EXPECT_EQ(sendBodies().size(), 2);
    // The forward also shows in alice's own copy of the target chat, exactly once.
    EXPECT_EQ(data().messagesFor(QStringLiteral("G12")).size(), 1);
}

TEST_F(ForwardPickerViewTest, GoOpensTheTargetChat)
{
    ASSERT_NE(openPicker(), nullptr);
    tapAndConfirm(carolKey);
    h.click(visible(QStringLiteral("alertButton_1")));
    EXPECT_TRUE(waitUntil([&] { return appRouter->location() == QStringLiteral("/chat/") + carolKey; }));
    // The picker went: back from the target chat is the source chat.
    ASSERT_TRUE(appRouter->pop());
    // The stack is now Bob's chat with Carol's on top. Had the picker stayed in between, this pop
    // would land on /forward.
    EXPECT_EQ(appRouter->location(), QStringLiteral("/chat/") + bobKey);
}

} // namespace

TEST_F(ForwardPickerViewTest, TheChatScreenOpensThePickerForAMessageTheServerKnows)
{
    ChatDetailState *chat = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chat = h.root()->findChild<ChatDetailState *>()) != nullptr; }));
    const ChatMessage known = textMessage(901, QStringLiteral("forward me"));
    ChatMessageData unsentData = textMessage(0, QStringLiteral("not yet")).data();
    // textMessage(0) sets a mid of 0 and the id "0", which is not the same as having no mid, so
    // both are replaced here.
    unsentData.mid.reset();
    // emplace returns the stored value, so one statement gives the message "c9" as client mid and
    // as id.
    unsentData.id = unsentData.clientMid.emplace(QStringLiteral("c9"));
    const ChatMessage unsent(unsentData);
    const ChatMessage recalled = textMessage(902).copyWith({.isDeleted = true});
    data().putRoomMessages(bobKey, {known, unsent, recalled});
    // forwardMessage gets only a cache key, so the screen must hold all three messages before the
    // calls below can find them.
    ASSERT_TRUE(waitUntil([&] { return chat->roomMessages().size() == 3; }));

    // One has no mid from the server, the other has mid 902 but is deleted. Either reason alone is
    // enough to keep the user on the chat page.
    for (const ChatMessage &refused : {unsent, recalled}) {
        chat->forwardMessage(refused.cacheKey(), appRouter.get());
        EXPECT_EQ(appRouter->location(), QStringLiteral("/chat/") + bobKey) << refused.text().toStdString();
    }
    chat->forwardMessage(known.cacheKey(), appRouter.get());
    ForwardTargetPickerState *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = h.root()->findChild<ForwardTargetPickerState *>()) != nullptr; }));
    ASSERT_TRUE(picker->message());
    // The picker holds the chosen message itself, with its mid and its text, and not one of the
    // two refused before.
    EXPECT_EQ(picker->message()->mid(), 901);
    EXPECT_EQ(picker->message()->text(), QStringLiteral("forward me"));
}
