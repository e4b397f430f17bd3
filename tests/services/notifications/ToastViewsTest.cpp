// SPDX-License-Identifier: GPL-3.0-or-later
// The toast layer on a real offscreen window: layouts, gestures and what a card shows.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "RecordingRouter.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "services/notifications/AppNotificationService.h"
#include "services/settings/SettingsStore.h"
#include "shell/root/InAppToastStackState.h"

#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>

namespace pm::test {
namespace {

// Loads the toast stack from QML into a window, feeds it through the app service and checks both
// ends: the items found by object name, and the service's toast list with the router's calls. The
// window's width picks the layout, 1280 for the column and 500 for the narrow stack. The service
// is a singleton that outlives each window, so tests that loop over cases clear its toasts before
// loading the next one. Mouse input is either a harness click or drag(), which sends events with
// time stamps of its own.
class ToastViewsTest : public AppTest {
protected:
    // No system notifications here: the local channel says so before the plug-ins' own one comes.
    bool registerPlugins() const override
    {
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("TestNotifications"))
            .registerChannel(std::make_unique<platform::UnavailableChannel>(platform::names::kLocalNotifications,
                                                                            QStringLiteral("not in these tests")));
        return true;
    }
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        router = std::make_shared<RecordingRouter>();
        // The facility stays down; the router is kept.
        ASSERT_TRUE(awaitVoid(app().initialize(router), 20'000));
        app().setFocusSource([] { return std::optional(true); });
    }
    static AppNotificationService &app() { return AppNotificationService::instance(); }
    // The route and the room are the same for each toast, so the id alone tells them apart, and an
    // opened toast is recorded as "go /chat/U5".
    static NotificationContent content(const QString &id, const QString &title = QStringLiteral("Alice"),
                                       const QString &body = QStringLiteral("hello"))
    {
        NotificationContent c;
        c.id = id;
        c.title = title;
        c.body = body;
        c.kind = QStringLiteral("message.private");
        c.route = QStringLiteral("/chat/U5");
        c.roomId = QStringLiteral("U5");
        return c;
    }
    bool load(QmlHarness &h, int width)
    {
        // The width goes to both the window and the root item, so the stack is created at its
        // final size and does not switch layouts after loading.
        h.view().resize(width, 800);
        return h.loadText("import QtQuick\nimport Pellmar\nItem { width: " + QByteArray::number(width)
                          + "; height: 800\n InAppToastStack { objectName: \"stack\"; anchors.fill: parent } }");
    }
    static QList<QQuickItem *> entries(QmlHarness &h) { return h.findAll(QStringLiteral("inAppToastEntry")); }
    static QPointF centreOf(QQuickItem *item)
    {
        // Scene coordinates, which are the window's own and so fit the mouse events sent to it.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }

    /// A drag from the point by (dx, dy) per step over `steps` moves, `msPerStep` apart on the
    /// events' own clock: the handlers measure the velocity from those time stamps.
    static void drag(QWindow &window, QPointF from, QPointF step, int steps, int msPerStep)
    {
        // Static, so the clock keeps rising from one drag to the next and never jumps back.
        static ulong stamp = 1'000'000;
        // Ten seconds between drags, in the milliseconds of event time stamps, so a press is not
        // taken for the second half of a double click.
        stamp += 10'000;
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            // The events are sent back to back in real time; without a stamp of their own the
            // speed would not follow msPerStep.
            e.setTimestamp(stamp);
            QCoreApplication::sendEvent(&window, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QPointF at = from;
        for (int i = 0; i < steps; ++i) {
            at += step;
            stamp += ulong(msPerStep);
            send(QEvent::MouseMove, at, Qt::LeftButton);
        }
        // The release comes 1 ms after the last move and at the same point, so there is no pause
        // in which the measured speed could fade.
        stamp += 1;
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // Made anew in SetUp, so the calls of an earlier test are not in its list.
    std::shared_ptr<RecordingRouter> router;
};

TEST_F(ToastViewsTest, TheNarrowStackGrowsTwentyPerToastWithTheNewestOnTop)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 500)) << h.errors().toStdString();
    QQuickItem *box = h.find(QStringLiteral("toastNarrowBox"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isVisible());
    app().enqueueToast(content(QStringLiteral("a")));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(box->height(), 130);
    EXPECT_EQ(box->x(), 16);
    EXPECT_EQ(box->y(), 52);
    // A margin of 16 on either side leaves 468.
    EXPECT_EQ(box->width(), 500 - 32);
    app().enqueueToast(content(QStringLiteral("b")));
    app().enqueueToast(content(QStringLiteral("c")));
    ASSERT_TRUE(h.waitFrames());
    // 130 for the first toast plus 20 for each of the two others.
    EXPECT_EQ(box->height(), 170);
    QQuickItem *oldest = h.find(QStringLiteral("toastPlace0"));
    QQuickItem *newest = h.find(QStringLiteral("toastPlace2"));
    ASSERT_TRUE(oldest && newest);
    // Places 0 and 2 are two steps of 20 apart.
    EXPECT_EQ(newest->y() - oldest->y(), 40);
    const QList<QQuickItem *> order = box->childItems();
    EXPECT_GT(order.indexOf(newest), order.indexOf(oldest)); // drawn later, on top
}

TEST_F(ToastViewsTest, ClosingTheOldestKeepsTheOthersInTheColumnAndRemakesThemInTheStack)
{
    for (const int width : {1280, 500}) {
        SCOPED_TRACE(width);
        // The toasts of the 1280 pass would otherwise still be in the service when the 500 pass
        // counts its entries.
        app().clearAll();
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(load(h, width)) << h.errors().toStdString();
        for (const char *id : {"a", "b", "c"})
            app().enqueueToast(content(QString::fromLatin1(id)));
        ASSERT_TRUE(h.waitFrames());
        // Kept only to compare addresses later. Some of these items are destroyed when the toast
        // closes, so they must not be dereferenced after that.
        QList<QQuickItem *> before = entries(h);
        ASSERT_EQ(before.size(), 3);
        if (width == 1280) {
            QQuickItem *column = h.find(QStringLiteral("toastWideColumn"));
            // Right-aligned with a margin of 16, which puts the left edge at 844.
            EXPECT_EQ(column->x(), 1280 - 16 - 420);
            EXPECT_EQ(column->y(), 52);
            EXPECT_EQ(column->width(), 420);
        }
        // The column's close button; in the stack later cards cover it, so the service closes it.
        if (width == 1280)
            h.click(h.findAll(QStringLiteral("toastClose")).first());
        else
            app().dismissToast(QStringLiteral("a"));
        ASSERT_TRUE(waitUntil([&] { return app().toasts().size() == 2; })); // exit played, then removed
        ASSERT_TRUE(h.waitFrames());
        const QList<QQuickItem *> after = entries(h);
        ASSERT_EQ(after.size(), 2);
        for (QQuickItem *entry : after) {
            EXPECT_EQ(entry->property("toastId").toString() != QLatin1String("a"), true);
            // The column keeps the entries of the toasts that stay; the stack makes them anew.
            EXPECT_EQ(before.contains(entry), width == 1280) << entry->property("toastId").toString().toStdString();
        }
        EXPECT_TRUE(router->calls.isEmpty()); // closing opens nothing
    }
}

TEST_F(ToastViewsTest, ATapDismissesAndOpensTheRouteInPlaceOfTheCurrentOne)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 1280)) << h.errors().toStdString();
    app().enqueueToast(content(QStringLiteral("a")));
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *title = h.find(QStringLiteral("toastTitle"));
    ASSERT_TRUE(title);
    h.click(title);
    // Comparing the whole list also rules out a second navigation from the same tap.
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("go /chat/U5")});
    // The card may still be leaving, listed but flagged as dismissed, or already be removed;
    // either is right.
    EXPECT_TRUE(app().toasts().isEmpty() || app().toasts().first().dismissed);
}

TEST_F(ToastViewsTest, FlingsToTheRightDismissInBothLayoutsUpwardsOnlyInTheStack)
{
    struct Case {
        const char *name;
        int width;
        QPointF step;
        int msPerStep;
        bool dismissed;
    };
    // The speed is the step divided by its time: 20 px in 10 ms is 2000 px/s, 4 px in 100 ms is 40
    // px/s.
    const Case cases[] = {
        {"right fling, wide", 1280, {20, 0}, 10, true},                                                   // 2000 px/s
        {"right fling, narrow", 500, {20, 0}, 10, true},   {"slow right drag", 1280, {4, 0}, 100, false}, // 40 px/s
        {"left fling", 1280, {-20, 0}, 10, false},         {"upward fling, narrow", 500, {0, -20}, 10, true},
        {"upward fling, wide", 1280, {0, -20}, 10, false},
    };
    // The rule the cards apply at the end of a drag.
    EXPECT_TRUE(root::InAppToastStackState::flingDismisses(101, 0, true));
    // The limit itself is not enough: 100 stays, 101 goes. The last argument is true for the wide
    // layout.
    EXPECT_FALSE(root::InAppToastStackState::flingDismisses(100, 0, false));
    EXPECT_TRUE(root::InAppToastStackState::flingDismisses(0, -101, false));
    // In the wide layout the upward speed does not count, however high it is.
    EXPECT_FALSE(root::InAppToastStackState::flingDismisses(0, -500, true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app().clearAll();
        QmlHarness h(QmlHarness::Animations::Off);
        ASSERT_TRUE(load(h, c.width)) << h.errors().toStdString();
        app().enqueueToast(content(QStringLiteral("a")));
        ASSERT_TRUE(h.waitFrames());
        QQuickItem *card = h.find(QStringLiteral("inAppToastCard"));
        ASSERT_TRUE(card && h.waitVisible(card));
        // Starts 60 px left of the centre; six moves of 20 px to the right then end 60 px right of
        // it.
        drag(h.view(), centreOf(card) - QPointF(60, 0), c.step, 6, c.msPerStep);
        processEvents();
        // Reads the flag as well as the list, since a dismissed toast can stay listed until its
        // exit is over.
        const bool dismissed = app().toasts().isEmpty() || app().toasts().first().dismissed;
        EXPECT_EQ(dismissed, c.dismissed);
        EXPECT_TRUE(router->calls.isEmpty()); // a drag is no tap
    }
}

TEST_F(ToastViewsTest, TitlesAndBodiesArePlainTextSoMarkupFetchesNothing)
{
    // Stands in for a remote image host: a label that fetched the image would connect here and be
    // counted. It listens before the markup is built, because the markup needs its port.
    QTcpServer tracker;
    ASSERT_TRUE(tracker.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&tracker, &QTcpServer::newConnection, &tracker, [&] {
        ++connections;
        // The connection is already counted, so it is dropped without an answer.
        delete tracker.nextPendingConnection();
    });
    const QString img = QStringLiteral(R"(<img src="http://127.0.0.1:%1/p.png"><b>bold</b>)").arg(tracker.serverPort());
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 1280)) << h.errors().toStdString();
    NotificationContent c = content(QStringLiteral("a"), img, img);
    c.subtitle = img;
    app().enqueueToast(c);
    ASSERT_TRUE(h.waitSettled());
    for (const char *name : {"toastTitle", "toastBody", "toastSubtitle"}) {
        QQuickItem *label = h.find(QString::fromLatin1(name));
        ASSERT_TRUE(label) << name;
        // The Text default, AutoText, would detect the tags and render them, loading the image;
        // PlainText shows them as typed.
        EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText)) << name;
        EXPECT_EQ(label->property("text").toString(), img) << name;
    }
    // Further frames give a late request time to reach the server before the count is read.
    ASSERT_TRUE(h.waitFrames(4));
    EXPECT_EQ(connections, 0);
}

TEST_F(ToastViewsTest, AToastWithoutBodyOrSubtitleShowsItsTitleAlone)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(load(h, 1280)) << h.errors().toStdString();
    // The body is passed as a null string and content() never sets a subtitle, so both labels have
    // nothing to show.
    app().enqueueToast(content(QStringLiteral("a"), QStringLiteral("Only a title"), QString()));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(h.find(QStringLiteral("toastTitle"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("toastBody"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("toastSubtitle"))->isVisible());
    // The progress does not depend on the optional texts.
    EXPECT_TRUE(h.find(QStringLiteral("toastProgress"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("toastAvatar"))->property("showsImage").toBool()); // the placeholder
}

} // namespace
} // namespace pm::test
