// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's bars and the shared list views: the reconnect text, the selection bar's layouts,
// the selectable row (also under the desktop's reduced motion, read through a portal on the
// test's own session bus), the load-more footer, the search snippet, skeletons, the pull, the
// message list's empty and error states and the settings navigation tile.
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "screens/chat/bars/ReconnectBannerState.h"
#include "views/common/MotionSupport.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace pm::test {
namespace {

// Loads small QML snippets into a QmlHarness, finds items by objectName, changes properties or
// sends mouse events, and reads back sizes, colours and counters kept on the snippet's root. The
// reconnect text is a plain function and is checked without a window. The reduced-motion tests put
// a fake settings portal on the session bus and follow the ReducedMotion singleton as it reads the
// portal and hears its signal. That singleton outlives each test, so a test that overrides its
// answer hands the override back at its end.
TEST(ReconnectBannerText, TheAttemptIsHeldToFiveInEachLanguage)
{
    // Attempts of 0 and below give the text without a count, and 7 or 9 are shown as 5 of 5.
    const QList<std::tuple<int, const char *, const char *>> cases{
        {0, "en", "Connection lost, reconnecting…"},
        {-3, "en", "Connection lost, reconnecting…"},
        {1, "en", "Reconnecting (1/5)…"},
        {5, "en", "Reconnecting (5/5)…"},
        {7, "en", "Reconnecting (5/5)…"},
        {2, "zh", "正在重连（2/5）…"},
        {0, "och", "連線已中斷，正在重連…"},
        {9, "och", "正在重連（5/5）…"},
    };
    for (const auto &[attempts, language, text] : cases)
        EXPECT_EQ(ReconnectBannerState::textFor(attempts, QLatin1String(language)), QString::fromUtf8(text))
            << attempts << language;
}

class ChatViewsTest : public AppTest {};

TEST_F(ChatViewsTest, TheSelectionBarIsIconsOnlyBelow400PxAndOffWithNothingChosen)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 600; height: 200
    property alias bar: bar
    SelectionActionBar {
        id: bar
        width: 399
        shown: true
        selectedCount: 2
        countText: "2 selected"
        texts: ({ copy: "Copy", mergeForward: "Merge forward", forwardHere: "Forward to this chat" })
    }
})")) << h.errors().toStdString();
    QQuickItem *bar = h.find(QStringLiteral("selectionActionBar"));
    QQuickItem *copy = h.find(QStringLiteral("selectionCopy"));
    ASSERT_TRUE(bar && copy);
    // 399 is the last compact width and 400 the first wide one, so the two checks pin the limit
    // from both sides.
    EXPECT_TRUE(bar->property("compact").toBool());
    EXPECT_EQ(copy->width(), 40) << "an icon button";
    EXPECT_EQ(copy->property("text").toString(), QStringLiteral("Copy")) << "its label is the tooltip";
    EXPECT_TRUE(copy->isEnabled());
    bar->setWidth(400);
    EXPECT_FALSE(bar->property("compact").toBool());
    // The flag is read right after the resize, but the button's new width is read after a frame,
    // since Qt Quick may lay items out as late as the next polish.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_GT(copy->width(), 40);
    bar->setProperty("selectedCount", 0);
    for (const char *name : {"selectionCopy", "selectionMergeForward", "selectionForwardHere"})
        EXPECT_FALSE(h.find(QLatin1String(name))->isEnabled()) << name;
    // A hidden bar has to give up its height, or the column it sits in would keep an empty strip.
    bar->setProperty("shown", false);
    EXPECT_EQ(bar->implicitHeight(), 0);
}

// A desktop portal on the test's private session bus that answers for the animation switch.
class FakePortalSettings : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // An adaptor is exported through its parent, so it is the parent that the test registers on
    // the bus.
    explicit FakePortalSettings(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    bool enableAnimations = true;
public slots:
    // Stands for the portal's Read call, where the value comes back as a variant inside a variant.
    // The boolean is therefore wrapped twice, and a reader has to unwrap both layers. Other keys
    // get a plain string, not an error.
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations)));
        return QDBusVariant(QVariant(QString()));
    }
signals:
    // The two strings and the variant match the arguments that the dbus-send call below passes.
    void SettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);
};

class ReducedMotionTest : public AppTest {
protected:
    // Runs after a failed ASSERT too, so the portal's name and object do not stay on the shared
    // connection for the next test, which may expect a bus without a portal. The base class is
    // torn down last.
    void TearDown() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        }
        AppTest::TearDown();
    }
};

TEST_F(ReducedMotionTest, TheDesktopsSwitchIsReadThroughThePortalAndFollowed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the tests run on a private session bus";
    // No portal on the bus: animations stay on.
    ReducedMotion &motion = ReducedMotion::instance();
    processEvents();
    EXPECT_FALSE(motion.requested());
    EXPECT_EQ(animationDurationOf(200), 200);

    // Copies of a QDBusConnection share one connection, which is why TearDown can undo these
    // registrations through its own sessionBus().
    QDBusConnection portalBus = bus; // the portal's side, on the same bus
    // Owns the adaptor created next, which is deleted together with it when the test ends.
    QObject host;
    auto *portal = new FakePortalSettings(&host);
    // Set before the object is on the bus, so the first reading already finds animations off.
    portal->enableAnimations = false;
    // The object is registered before the service name, so whoever sees the name appear finds the
    // object behind it.
    ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &host));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    motion.readPortal();
    // The answer arrives through the event loop, so the test waits for it instead of reading the
    // state right after readPortal().
    ASSERT_TRUE(waitUntil([&] { return motion.requested(); }));
    EXPECT_EQ(animationDurationOf(200), 0);

    // The desktop turns animations back on: the portal's signal, sent by another process.
    const auto changeSetting = [](const char *value) {
        // Blocks until dbus-send has ended and reports whether it succeeded. The signal itself is
        // handled later, when the test runs the event loop in waitUntil.
        QProcess send;
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                    QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings.SettingChanged"),
                    QStringLiteral("string:org.gnome.desktop.interface"), QString::fromLatin1(value),
                    QStringLiteral("variant:boolean:true")});
        return send.waitForFinished(20'000) && send.exitCode() == 0;
    };
    // Attached before either signal is sent, so no change can slip by uncounted.
    QSignalSpy changes(&motion, &ReducedMotion::changed);
    ASSERT_TRUE(changeSetting("string:gtk-theme")) << "another key of the namespace";
    ASSERT_TRUE(changeSetting("string:enable-animations"));
    ASSERT_TRUE(waitUntil([&] { return !motion.requested(); }, 20'000));
    EXPECT_EQ(animationDurationOf(200), 200);
    EXPECT_EQ(changes.size(), 1) << "the signals arrive in order, and the other key changed nothing";
    // No signal goes out this time: the new value is picked up because readPortal() asks again.
    portal->enableAnimations = false;
    motion.readPortal();
    ASSERT_TRUE(waitUntil([&] { return motion.requested(); }));

    // A test's own answer wins over the portal.
    motion.setEnableAnimationsForTests(false);
    EXPECT_TRUE(motion.requested());
    motion.setEnableAnimationsForTests(std::nullopt);
    // The fake portal still answers that animations are off, yet requested() is false here.
    // Clearing the test's answer does not bring the earlier portal reading back.
    EXPECT_FALSE(motion.requested());
}

// The link is declared before the row, so the row lies on top of it and covers the whole item. A
// click on the link's spot reaches the link when the row lets it through. The row just reports a
// toggle; this handler is what flips selected.
const QByteArray kRowQml = R"(
import QtQuick
import Pellmar.views
Item {
    width: 400; height: 100
    property int toggles: 0
    property int links: 0
    property alias row: row
    Text {
        objectName: "linkText"
        x: 60; y: 20
        text: "<a href='https://example.org'>a link</a>"
        onLinkActivated: links++
    }
    SelectableRow {
        id: row
        anchors.fill: parent
        onToggled: { toggles++; selected = !selected }
    }
})";

TEST_F(ReducedMotionTest, TheSelectableRowSlidesInOver200MsOrAtOnceUnderReducedMotion)
{
    ReducedMotion::instance().setEnableAnimationsForTests(true); // whatever this desktop says
    QmlHarness h;                                                // animations on
    ASSERT_TRUE(h.loadText(kRowQml)) << h.errors().toStdString();
    QQuickItem *row = h.find(QStringLiteral("selectableRow"));
    QQuickItem *link = h.find(QStringLiteral("linkText"));
    ASSERT_TRUE(row && link);
    // The root is 100 px high and the row fills it, so the row's minimum height has to fit in
    // that.
    EXPECT_GE(h.root()->height(), row->property("minimumHeight").toDouble());

    // Outside selection mode the content takes the taps.
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, link->mapToScene({5, 5}).toPoint());
    EXPECT_EQ(h.root()->property("links").toInt(), 1);
    EXPECT_EQ(h.root()->property("toggles").toInt(), 0);

    row->setProperty("selectionMode", true);
    // Read before any time has passed for the animation, so a value already at 34 would mean the
    // row jumped.
    EXPECT_LT(row->property("leadWidth").toDouble(), 34) << "it slides in";
    ASSERT_TRUE(waitUntil([&] { return row->property("leadWidth").toDouble() == 34; }));
    // Selecting, a tap on the link toggles the row instead.
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, link->mapToScene({5, 5}).toPoint());
    // The same spot is clicked as before. The toggle count rises and the link count stays at 1, so
    // the row took the click and did not pass it on as well.
    EXPECT_EQ(h.root()->property("toggles").toInt(), 1);
    EXPECT_EQ(h.root()->property("links").toInt(), 1);
    QQuickItem *mark = h.find(QStringLiteral("selectionCheckMark"));
    // Opacity and scale both have to reach 1, so the wait ends when the whole mark has come in.
    ASSERT_TRUE(waitUntil([&] { return mark->opacity() == 1 && mark->scale() == 1; }));

    ReducedMotion::instance().setEnableAnimationsForTests(false);
    // The harness still has animations on, so the jump to 0 in the next line comes from
    // ReducedMotion alone.
    row->setProperty("selectionMode", false);
    EXPECT_EQ(row->property("leadWidth").toDouble(), 0) << "no slide under reduced motion";
    row->setProperty("selected", false);
    EXPECT_EQ(mark->opacity(), 0);
    EXPECT_EQ(h.find(QStringLiteral("selectableRowTint"))->property("color").value<QColor>().alpha(), 0);
    // Gives the singleton back without an override, so later tests do not inherit reduced motion.
    ReducedMotion::instance().setEnableAnimationsForTests(std::nullopt);
}

TEST_F(ChatViewsTest, FooterSnippetAndSkeletons)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.views
Column {
    width: 400
    property alias footer: footer
    property alias snippet: snippet
    LoadMoreFooter { id: footer; width: 400 }
    SearchSnippetText { id: snippet; width: 400 }
    SkeletonMessageList { objectName: "messages"; width: 400 }
    SkeletonListView { objectName: "entries"; width: 400; count: 8 }
})")) << h.errors().toStdString();
    QQuickItem *footer = h.find(QStringLiteral("loadMoreFooter"));
    struct FooterCase {
        bool loading, hasMore, ring, end;
    };
    // Loading decides first: the ring shows whether or not there is more. Idle with more to come
    // shows nothing, and the end text needs both flags off.
    for (const FooterCase &c : {FooterCase{true, false, true, false}, FooterCase{true, true, true, false},
                                FooterCase{false, true, false, false}, FooterCase{false, false, false, true}}) {
        footer->setProperty("loading", c.loading);
        footer->setProperty("hasMore", c.hasMore);
        EXPECT_EQ(findItem(footer, QStringLiteral("loadMoreRing"))->isVisible(), c.ring);
        EXPECT_EQ(findItem(footer, QStringLiteral("loadMoreEnd"))->isVisible(), c.end);
        // Compares two truths: the height is 0 exactly when neither ring nor end text is shown, so
        // an idle footer takes no room in the list.
        EXPECT_EQ(footer->implicitHeight() == 0, !c.ring && !c.end);
    }
    EXPECT_EQ(findItem(footer, QStringLiteral("loadMoreEnd"))->property("text").toString(), QStringLiteral("No more"));

    QQuickItem *snippet = h.find(QStringLiteral("searchSnippetText"));
    struct SnippetCase {
        int start, length, markStart, markEnd;
    };
    // Against "hello", 3 + 10 is cut at the text's end and marks 3 to 5. A length of 0 or a
    // negative start gives -1 for both ends, while a start of 9 lands on 5 and 5, an empty range.
    for (const SnippetCase &c : {SnippetCase{3, 10, 3, 5}, SnippetCase{0, 2, 0, 2}, SnippetCase{2, 0, -1, -1},
                                 SnippetCase{-1, 4, -1, -1}, SnippetCase{9, 2, 5, 5}}) {
        snippet->setProperty(
            "snippet", QVariantMap{{"text", "hello"}, {"highlightStart", c.start}, {"highlightLength", c.length}});
        EXPECT_EQ(snippet->property("markStart").toInt(), c.markStart) << c.start << "+" << c.length;
        EXPECT_EQ(snippet->property("markEnd").toInt(), c.markEnd) << c.start << "+" << c.length;
    }
    // The range 1 to 4 covers "<b>" in the plain text. Its offsets count the characters before
    // escaping, so the mark has to be placed first and the pieces escaped afterwards.
    snippet->setProperty("snippet", QVariantMap{{"text", "a<b>c"}, {"highlightStart", 1}, {"highlightLength", 3}});
    EXPECT_TRUE(snippet->property("text").toString().startsWith(QStringLiteral("a<span")));
    EXPECT_TRUE(snippet->property("text").toString().contains(QStringLiteral("&lt;b&gt;"))) << "the text stays text";
    EXPECT_EQ(snippet->property("maximumLineCount").toInt(), 4);

    // Hidden bubbles are left out, so the list holds just the ones a user would see, in the order
    // findAll returns them.
    QList<int> bubbles, titles;
    for (QQuickItem *b : h.findAll(QStringLiteral("skeletonBubble")))
        if (b->isVisible())
            bubbles << int(b->width());
    for (QQuickItem *t : h.findAll(QStringLiteral("skeletonTitle")))
        titles << int(t->width());
    // The widths follow 120 + (i * 53) mod 140. For i = 3 that is 159 mod 140 = 19, so 139. They
    // vary from row to row but are the same on every run.
    EXPECT_EQ(bubbles, (QList<int>{120, 173, 226, 139, 192, 245, 158, 211}));
    // The same pattern with other numbers, 96 + (i * 37) mod 80: for i = 3, 111 mod 80 = 31 gives
    // 127.
    EXPECT_EQ(titles, (QList<int>{96, 133, 170, 127, 164, 121, 158, 115}));
}

TEST_F(ChatViewsTest, AnEmptyStateThatDoesNotScrollCanStillBePulledToRefresh)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.views
Item {
    width: 400; height: 400
    property int refreshes: 0
    PullToRefreshView {
        anchors.fill: parent
        alwaysScrollable: true
        onRefresh: refreshes++
        EmptyStateView { anchors.fill: parent; title: "Nothing here" }
    }
})")) << h.errors().toStdString();
    ASSERT_TRUE(h.waitFrames());
    QPoint at(200, 100);
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, at);
    // Thirty moves of 10 px, each 16 ms apart, make a drag of 300 px. A single jump would not look
    // like a finger pulling.
    for (int i = 0; i < 30; ++i) {
        at.ry() += 10;
        QTest::mouseMove(&h.view(), at, 16);
    }
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, at, 16);
    // The wait asks for exactly one refresh for the whole pull, not one for each move past the
    // threshold.
    EXPECT_TRUE(waitUntil([&] { return h.root()->property("refreshes").toInt() == 1; }));
}

/// Pulls the window's content down from (200, 100) far past the refresh threshold.
void pullDown(QWindow &window)
{
    // The drag ends at y = 400, inside the 500 px high window of the test that calls this.
    QPoint at(200, 100);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    for (int i = 0; i < 30; ++i) {
        at.ry() += 10;
        QTest::mouseMove(&window, at, 16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 16);
}

// The empty room and the failed load both reload when pulled; a room that shows rows keeps them
// through a failed load, with no error over them.
TEST_F(ChatViewsTest, TheMessageListsEmptyAndErrorStatesPullToReloadAndShownRowsStay)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item {
    width: 400; height: 500
    property int reloads: 0
    property alias placeholder: placeholder
    MessageListPlaceholder {
        id: placeholder
        anchors.fill: parent
        emptyTitle: "No messages yet"
        retryLabel: "Retry"
        onReload: reloads++
    }
})")) << h.errors().toStdString();
    QObject *placeholder = h.root()->property("placeholder").value<QObject *>();
    const auto reloads = [&] { return h.root()->property("reloads").toInt(); };
    // Each state names the view that must be visible and the one that must not, so both showing at
    // once fails.
    const struct {
        const char *loadError;
        const char *shown, *hidden;
    } states[] = {{"", "chatDetailEmpty", "chatDetailLoadError"},
                  {"Failed to load messages", "chatDetailLoadError", "chatDetailEmpty"}};
    for (const auto &state : states) {
        SCOPED_TRACE(state.shown);
        placeholder->setProperty("loadError", QString::fromUtf8(state.loadError));
        ASSERT_TRUE(h.waitFrames());
        ASSERT_NE(h.findVisible(QString::fromLatin1(state.shown)), nullptr);
        EXPECT_EQ(h.findVisible(QString::fromLatin1(state.hidden)), nullptr);
        // The counter runs on across the states, so each pull is measured against its own start.
        // After both it stands at 2, which is why the retry button below waits for 3.
        const int before = reloads();
        pullDown(h.view());
        ASSERT_TRUE(waitUntil([&] { return reloads() == before + 1; }));
        // The pulled content has to come to rest before the next state is set, or the next pull
        // would start on a moving view.
        ASSERT_TRUE(h.waitSettled());
    }
    QQuickItem *error = h.findVisible(QStringLiteral("chatDetailLoadError"));
    EXPECT_EQ(findItem(error, QStringLiteral("errorStateMessage"))->property("text").toString(),
              QStringLiteral("Failed to load messages"));
    h.click(findItem(error, QStringLiteral("errorStateRetry")));
    EXPECT_TRUE(waitUntil([&] { return reloads() == 3; }));

    // While the load runs the room shows neither; rows shown keep the error away.
    placeholder->setProperty("loadError", QString());
    placeholder->setProperty("loading", true);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("messageListPlaceholder")), nullptr);
    // Loading is switched off again first, so what hides the placeholder in the next check is the
    // row count and not the running load.
    placeholder->setProperty("loading", false);
    placeholder->setProperty("rowCount", 3);
    placeholder->setProperty("loadError", QStringLiteral("Failed to load messages"));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.findVisible(QStringLiteral("messageListPlaceholder")), nullptr);
    EXPECT_EQ(h.findVisible(QStringLiteral("chatDetailLoadError")), nullptr);
}

// Enabled, a tap runs the tile; disabled it ignores taps and is drawn at 38 %.
TEST_F(ChatViewsTest, ASettingsNavigationTileTapsOnlyWhileEnabled)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.shell.theme
import Pellmar.views
Item {
    width: 400; height: 200
    property int taps: 0
    property alias tile: tile
    SettingsNavigationTile {
        id: tile
        width: 400
        glyph: MaterialIcons.settings
        title: "Storage"
        subtitle: "Caches and files"
        onTapped: taps++
    }
})")) << h.errors().toStdString();
    QQuickItem *tile = h.root()->property("tile").value<QQuickItem *>();
    const auto taps = [&] { return h.root()->property("taps").toInt(); };
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(h.find(QStringLiteral("settingsNavigationTitle"))->property("text").toString(),
              QStringLiteral("Storage"));
    EXPECT_TRUE(h.find(QStringLiteral("settingsNavigationSubtitle"))->isVisible());
    QQuickItem *chevron = h.find(QStringLiteral("settingsNavigationChevron"));
    EXPECT_GT(chevron->x(), h.find(QStringLiteral("settingsNavigationTitle"))->x()) << "trailing";
    EXPECT_DOUBLE_EQ(chevron->property("color").value<QColor>().alphaF(), 1.0);
    h.click(tile);
    ASSERT_TRUE(waitUntil([&] { return taps() == 1; }));

    tile->setEnabled(false);
    // An empty subtitle hides its line. The tile's other texts and icons stay and are checked for
    // their faded colour.
    tile->setProperty("subtitle", QString());
    ASSERT_TRUE(h.waitFrames());
    EXPECT_FALSE(h.find(QStringLiteral("settingsNavigationSubtitle"))->isVisible());
    // The fading sits in each part's colour and not in the tile's opacity, so it is read from
    // three parts one by one. The margin of 0.01 allows for rounding in the stored alpha.
    for (const char *part : {"settingsNavigationIcon", "settingsNavigationTitle", "settingsNavigationChevron"})
        EXPECT_NEAR(h.find(QLatin1String(part))->property("color").value<QColor>().alphaF(), 0.38, 0.01) << part;
    // Sent to the window at the tile's centre, so the event really arrives and it is the disabled
    // tile that has to ignore it.
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, tile->mapToScene(QPointF(200, tile->height() / 2)).toPoint());
    // Gives a wrongly accepted tap time to reach the counter; without it the check could pass too
    // early.
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(taps(), 1);
}

} // namespace
} // namespace pm::test

#include "BannersAndViewsTest.moc"
