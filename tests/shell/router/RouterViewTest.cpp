// SPDX-License-Identifier: GPL-3.0-or-later
// The router's view as a user meets it: the way back from every pushed page, a page that fails to
// build, the expanded layout's empty detail panes and the destination labels.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "QmlWarnings.h"
#include "TestApp.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/router/AppRouter.h"
#include "shell/theme/AppTheme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <functional>

using namespace pm;

// Runs a RouterView in a real QML view on top of a real AppRouter, and checks what a user would
// see. A test prepares env and calls show(), which builds the router and loads the QML; it then
// moves with go(), push() and pop() or with clicks and keys. Results are read from the router's
// location and from items looked up by object name. Pages and animations settle over several
// frames, so most checks wait for a condition instead of reading once.
class RouterViewTest : public test::AppTest {
protected:
    // The router gets this through a lambda that copies it on each call, so a change made after
    // show() still reaches it.
    router::RouteEnvironment env;
    // Owned here; the QML context holds only a plain pointer to it.
    std::unique_ptr<router::AppRouter> appRouter;
    // Declared after appRouter and so destroyed before it, which keeps the QML from outliving the
    // router it points to.
    test::QmlHarness h;

    void signIn() { env.session.hasProfile = env.session.hasUid = true; }
    /// The view over a fresh router, which the QML reaches as `appRouter`.
    bool show(bool loggedIn, const QByteArray &qml = kPlainView)
    {
        appRouter = std::make_unique<router::AppRouter>(false, loggedIn, [this] { return env; });
        // Must come before the QML is loaded, because the binding "router: appRouter" looks the
        // name up while the view is being created.
        h.view().engine()->rootContext()->setContextProperty(QStringLiteral("appRouter"), appRouter.get());
        const bool ok = h.loadText(qml);
        // A fatal assertion cannot be used in a function that returns a value, so the result is
        // returned and callers wrap show() in ASSERT_TRUE to stop there.
        EXPECT_TRUE(ok) << h.errors().toStdString();
        return ok;
    }
    // The name appRouter in this text must match the context property set in show().
    static constexpr const char *kPlainView =
        "import QtQuick\nimport Pellmar\nItem { RouterView { anchors.fill: parent; router: appRouter } }";
    void TearDown() override
    {
        // Unloads the QML while the router still exists; appRouter itself is freed only later,
        // with the fixture.
        h.view().setSource(QUrl());
        AppTest::TearDown();
    }
    // Gives an empty string while the item is missing or hidden, so it can be called repeatedly
    // inside waitUntil() before the page is there.
    QString visibleText(const char *name) const
    {
        QQuickItem *t = h.findVisible(QString::fromLatin1(name));
        return t ? t->property("text").toString() : QString();
    }
    QString title() const { return visibleText("placeholderScreenTitle"); }
};

TEST_F(RouterViewTest, EveryPushedPageHasAWayBack)
{
    ASSERT_TRUE(show(false));
    ASSERT_EQ(appRouter->location(), QStringLiteral("/login"));
    // The sign-in screen is the bottom page, so there is nothing to go back to and no button.
    EXPECT_EQ(h.findVisible(QStringLiteral("pageBackButton")), nullptr);

    struct Way {
        const char *name;
        std::function<void()> goBack;
    };
    // The button is looked up when the lambda runs, not when the array is built, because each
    // round pushes a new page.
    const Way ways[] = {
        {"back button", [&] { h.click(h.findVisible(QStringLiteral("pageBackButton"))); }},
        {"Escape", [&] { h.keyClick(Qt::Key_Escape); }},
        {"Alt+Left", [&] { h.keyClick(Qt::Key_Left, Qt::AltModifier); }},
    };
    for (const Way &way : ways) {
        appRouter->push(QStringLiteral("/tickets"));
        // The page has to be up before the button is clicked or a key is sent. Each round starts
        // from "/login" and must end there, so a way back that fails also upsets the next round.
        ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("ticketListScreen")) != nullptr; }))
            << way.name;
        QQuickItem *back = h.findVisible(QStringLiteral("pageBackButton"));
        ASSERT_NE(back, nullptr) << way.name;
        EXPECT_EQ(back->property("text").toString(), QStringLiteral("Back"));
        way.goBack();
        EXPECT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/login"); })) << way.name;
    }
    // Nothing below the sign-in screen: Escape leaves it where it is.
    h.keyClick(Qt::Key_Escape);
    // Nothing is expected to change, so there is no condition to wait for. Letting frames pass
    // gives an unwanted move time to show itself.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(appRouter->location(), QStringLiteral("/login"));
}

TEST_F(RouterViewTest, BranchPagesAndInvalidArgumentPagesGoBackToo)
{
    signIn();
    // 800 is below the split width, so a page fills the view instead of sharing it with a list.
    h.view().resize(800, 700);
    ASSERT_TRUE(show(true));
    appRouter->go(QStringLiteral("/account"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("accountTab")) != nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("pageBackButton")), nullptr); // a tab's first page
    appRouter->push(QStringLiteral("/stickers"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("stickerMarketScreen")) != nullptr; }));
    h.click(h.findVisible(QStringLiteral("pageBackButton")));
    EXPECT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/account"); }));

    // "abc" is not a valid peer uid, so the route shows its error text in place of a call. That
    // page must offer the same way back as an ordinary one.
    appRouter->push(QStringLiteral("/call/abc"));
    ASSERT_TRUE(
        test::waitUntil([&] { return visibleText("routeErrorText") == QStringLiteral("Invalid call request"); }));
    h.click(h.findVisible(QStringLiteral("pageBackButton")));
    EXPECT_TRUE(test::waitUntil([&] { return appRouter->location() == QStringLiteral("/account"); }));
}

TEST_F(RouterViewTest, EscapeClosesAnOpenAlertAndLeavesThePage)
{
    ASSERT_TRUE(show(false,
                     "import QtQuick\nimport Pellmar\nItem { RouterView { anchors.fill: parent; router: appRouter }\n"
                     "AlertLayer { } }"));
    appRouter->push(QStringLiteral("/tickets"));
    ASSERT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("ticketListScreen")) != nullptr; }));
    auto alert = AlertService::instance().showInfoAlert(QStringLiteral("Saved"));
    // The panel takes the focus once it is up, so Escape reaches it rather than the page.
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem *panel = h.findVisible(QStringLiteral("alertPanel"));
        return h.findVisible(QStringLiteral("alertCard")) && panel && panel->hasActiveFocus();
    }));
    h.keyClick(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return AlertService::instance().openCount() == 0; }));
    // The one key press must close the alert and go no further; had the page received it too, the
    // location would be "/login" again.
    EXPECT_EQ(appRouter->location(), QStringLiteral("/tickets"));
}

// The screens object is replaced by one that knows only LoginScreen, whose component cannot be
// created because its required property is never set. Screens absent from that map get a
// placeholder showing their name, which is what title() reads for "/settings".
TEST_F(RouterViewTest, APageThatFailsToBuildShowsTheRenderingFailedPanel)
{
    ASSERT_TRUE(show(false, R"(import QtQuick
import Pellmar
Item {
    RouterView {
        anchors.fill: parent; router: appRouter
        // A sign-in screen whose build fails: a required property nobody sets.
        screens: QtObject {
            readonly property var components: ({ "LoginScreen": broken })
            property Component broken: Component { Item { required property int missing } }
        }
    }
})"));
    EXPECT_TRUE(test::waitUntil(
        [&] { return visibleText("renderFailedText") == QStringLiteral("PM Client Rendering failed."); }));
    // Other pages still build, and the way back returns to the panel.
    appRouter->push(QStringLiteral("/settings"));
    EXPECT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("AppSettingsScreen"); }));
    EXPECT_EQ(h.findVisible(QStringLiteral("renderFailedView")), nullptr);
    appRouter->pop();
    // Going back to the failed entry must bring the panel up again, not an empty view.
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("renderFailedView")) != nullptr; }));
}

TEST_F(RouterViewTest, ExpandedLayoutShowsTheEmptyDetailPanesInEachLanguage)
{
    signIn();
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    // The window keeps the harness's own size, which has to be wide enough for the split layout,
    // or the empty panes would never appear.
    ASSERT_TRUE(show(true));
    struct Case {
        const char *language, *chat, *forum;
    };
    const Case cases[] = {
        {"en", "Select a chat to start talking", "Select a forum to view it"},
        {"zh", "选择一个聊天开始对话", "选择一个论坛查看"},
        {"och", "擇一對話以啟談", "擇一論壇以觀之"},
    };
    // The forum's empty pane shows only with this setting off, so it is switched off before the
    // loop looks for its text.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("forumHideEmptyPane"), false)));
    for (const Case &c : cases) {
        // The language changes while the view stays loaded, so the texts have to follow without a
        // rebuild of the QML.
        test::ScopedLanguage::set(c.language);
        appRouter->go(QStringLiteral("/chat"));
        EXPECT_TRUE(test::waitUntil([&] { return visibleText("splitPlaceholderText") == QString::fromUtf8(c.chat); }))
            << c.language;
        appRouter->go(QStringLiteral("/forum"));
        EXPECT_TRUE(test::waitUntil([&] { return visibleText("splitPlaceholderText") == QString::fromUtf8(c.forum); }))
            << c.language;
    }
    // By default the forum split has no empty pane: the forum home shows.
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().set(QStringLiteral("forumHideEmptyPane"), true)));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("forumScreen")) != nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("splitPlaceholderText")), nullptr);
    // Below the split width the chat list shows.
    h.view().resize(800, 700);
    appRouter->go(QStringLiteral("/chat"));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("chatHomePage")) != nullptr; }));
}

TEST_F(RouterViewTest, NarrowChatPagesFadeAndSlideInWhenTheChatBranchIsEntered)
{
    signIn();
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    ASSERT_TRUE(show(true));
    h.view().resize(500, 800);
    appRouter->go(QStringLiteral("/account"));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *pages = h.find(QStringLiteral("narrowPages"));
    ASSERT_NE(pages, nullptr);
    // The pages must be fully opaque before the chat is entered. Otherwise the check for a lower
    // opacity could pass on the remains of an earlier fade.
    ASSERT_TRUE(test::waitUntil([&] { return pages->opacity() == 1.0; }));

    appRouter->go(QStringLiteral("/chat"));
    // Read straight after go() with no frames in between, so the entrance has to lower the opacity
    // at once, before the pages could flash up at full strength.
    EXPECT_LT(pages->opacity(), 1.0) << "the entrance started";
    ASSERT_TRUE(test::waitUntil([&] { return pages->opacity() == 1.0; }));
    EXPECT_NE(h.findVisible(QStringLiteral("chatHomePage")), nullptr);

    // With animations off, the pages simply show.
    appRouter->go(QStringLiteral("/account"));
    ASSERT_TRUE(h.waitFrames());
    AppTheme::instance().setAnimationsSuppressed(true);
    appRouter->go(QStringLiteral("/chat"));
    // The same immediate read as above, now expecting full opacity. It is not a fatal check, so
    // the line that turns animations back on runs even when it fails.
    EXPECT_EQ(pages->opacity(), 1.0);
    // The theme is a shared instance, so leaving animations off would carry over into later tests.
    AppTheme::instance().setAnimationsSuppressed(false);
}

TEST_F(RouterViewTest, DestinationLabelsFitInEveryLanguageAndLayout)
{
    signIn();
    ASSERT_TRUE(show(true));
    // One wide and one narrow window, so that both arrangements of the destinations are measured.
    for (const int width : {1280, 420}) {
        h.view().resize(width, 760);
        for (const char *language : {"en", "zh", "och"}) {
            test::ScopedLanguage::set(language);
            QList<QQuickItem *> labels;
            ASSERT_TRUE(test::waitUntil([&] {
                // The lambda may run many times, so the list starts empty on each try; otherwise
                // labels from earlier tries would add up and the count of 4 would be wrong.
                labels.clear();
                for (QQuickItem *l : h.findAll(QStringLiteral("destinationLabel")))
                    if (l->isVisible())
                        labels.append(l);
                return labels.size() == 4; // chat, announcements, forum, account
            })) << width
                << " " << language;
            for (QQuickItem *label : labels) {
                const QString text = label->property("text").toString();
                EXPECT_FALSE(label->property("truncated").toBool()) << text.toStdString();
                // Text can overflow its item without being marked as truncated, so the drawn width
                // is compared as well. The half pixel allows for fractional layout positions.
                EXPECT_LE(label->property("contentWidth").toDouble(), label->width() + 0.5) << text.toStdString();
                // The whole label lies inside its button.
                QQuickItem *button = label->parentItem()->parentItem();
                // Converts the label's rectangle to the button's coordinates. A label 40 wide
                // placed at x 8 in a button 60 wide gives left 8 and right 48, which lies inside.
                const QRectF inButton = label->mapRectToItem(button, QRectF(0, 0, label->width(), label->height()));
                EXPECT_LE(inButton.bottom(), button->height() + 0.5) << text.toStdString();
                EXPECT_GE(inButton.left(), -0.5) << text.toStdString();
                EXPECT_LE(inButton.right(), button->width() + 0.5) << text.toStdString();
            }
        }
    }
}

TEST_F(RouterViewTest, ScreensAndTheShellAreBuiltOnlyWhenFirstShown)
{
    ASSERT_TRUE(show(false));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("loginScreen")) != nullptr; }));
    QObject *screens = h.find(QStringLiteral("routerView"))->property("screens").value<QObject *>();
    ASSERT_NE(screens, nullptr);
    // The keys of a QVariantMap come out sorted, so the lists expected below are in alphabetical
    // order, not in the order of building.
    const auto built = [&] { return screens->property("built").toMap().keys(); };
    EXPECT_EQ(built(), QStringList({QStringLiteral("LoginScreen")}));
    // find() also returns hidden items, unlike findVisible(), so a null here means that the shell
    // has not been created at all.
    EXPECT_EQ(h.find(QStringLiteral("mainShell")), nullptr);

    // Signing in shows the shell, which then stays built under a plain page pushed over it.
    signIn();
    appRouter->go(QStringLiteral("/"));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("mainShell")) != nullptr; }));
    appRouter->push(QStringLiteral("/tickets"));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("ticketListScreen")) != nullptr; }));
    // Found but not visible: the shell is kept and merely hidden, so returning to it needs no
    // rebuild.
    ASSERT_NE(h.find(QStringLiteral("mainShell")), nullptr);
    EXPECT_FALSE(h.find(QStringLiteral("mainShell"))->isVisible());
    // Only the chat home's frame came with the shell's first page, and the pushed page with itself.
    EXPECT_EQ(built(),
              QStringList({QStringLiteral("ChatHomeSplit"), QStringLiteral("LoginScreen"),
                           QStringLiteral("TicketListScreen")}));
}

// A page is made with its router, args and location already set: its own Component.onCompleted
// reads them. The same screen shown for another entry keeps its page and is handed the new args.
TEST_F(RouterViewTest, PagesAreMadeWithTheirArgumentsAndFollowLaterOnes)
{
    signIn();
    h.view().resize(800, 700);
    // Created before the view, so warnings raised while the QML loads are collected too.
    test::QmlWarningWatch warnings;
    // The probe page records what it can see. seenAtStart joins the user id, its own location and
    // the router's location at completion, with "-" if no router was set, and shown gains an entry
    // each time args changes.
    ASSERT_TRUE(show(true, R"(import QtQuick
import Pellmar
Item {
    RouterView {
        anchors.fill: parent; router: appRouter
        screens: QtObject {
            readonly property var components: ({ "UserProfileScreen": probe, "AboutPage": bare })
            property Component probe: Component {
                Item {
                    objectName: "probePage"
                    required property var args
                    property var router
                    property string location
                    property string seenAtStart
                    property var shown: []
                    Component.onCompleted: seenAtStart = args.userId + " " + location + " " + (router ? router.location : "-")
                    onArgsChanged: shown.push(args.userId)
                }
            }
            // A page that declares none of them is built without them, and without a warning.
            property Component bare: Component { Item { objectName: "barePage" } }
        }
    }
})"));
    appRouter->go(QStringLiteral("/account"));
    appRouter->push(QStringLiteral("/user/5"));
    // The pointer is kept to compare identity later: a rebuilt page would look the same but have
    // another address.
    QQuickItem *page = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (page = h.findVisible(QStringLiteral("probePage"))) != nullptr; }));
    EXPECT_EQ(page->property("seenAtStart").toString(), QStringLiteral("5 /user/5 /user/5"));

    appRouter->push(QStringLiteral("/user/6"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("probePage")), page) << "the same screen keeps its page";
    EXPECT_EQ(page->property("args").toMap().value(QStringLiteral("userId")).toString(), QStringLiteral("6"));
    EXPECT_EQ(page->property("location").toString(), QStringLiteral("/user/6"));
    appRouter->pop();
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(page->property("args").toMap().value(QStringLiteral("userId")).toString(), QStringLiteral("5"));
    // One entry for the page's creation, one for the push of "/user/6" and one for the pop. An
    // extra assignment of args that signalled a change would lengthen the list.
    EXPECT_EQ(page->property("shown").toStringList(),
              QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("5")}));

    appRouter->push(QStringLiteral("/about"));
    EXPECT_TRUE(test::waitUntil([&] { return h.findVisible(QStringLiteral("barePage")) != nullptr; }));
    EXPECT_EQ(h.findVisible(QStringLiteral("probePage")), nullptr);
    // Lets late warnings arrive before they are taken. The list must be empty for both pages: the
    // probe, which declares args, router and location, and the bare one, which declares none.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(warnings.take(), QStringList());
}
