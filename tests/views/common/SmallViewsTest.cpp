// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "views/common/HoldToConfirmState.h"
#include "views/common/SmallViewSupport.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace pm;

// Checks the small shared views on two levels: plain TEST cases call helper functions with tables
// of inputs, and most fixture cases build QML in a window and drive it with clicks, keys and
// stepped time. The QML snippets record their signals in properties of the root item, such as
// outcome or resets, which the C++ side reads afterwards, so these names tie a snippet to its
// assertions. Popups are awaited until they are open before anything in them is clicked. Holds are
// stepped by exact times, just short of the limit and then right up to it.
TEST(SmallViews, DecodeSizeForRatio)
{
    using O = std::optional<double>;
    using R = std::pair<std::optional<int>, std::optional<int>>;
    // The two sides are worked out separately: a side that is missing, zero, negative or NaN gives
    // no value and leaves the other alone, so 0 by 10 at ratio 2 gives nothing and 20. Products
    // are rounded to whole pixels: 10.25 * 2 = 20.5 gives 21, and 33.3 * 1.5 = 49.95 gives 50.
    const struct {
        O width, height;
        double ratio;
        R expected;
    } cases[] = {
        {std::nullopt, 50, 2, {std::nullopt, 100}},
        {0, 10, 2, {std::nullopt, 20}},
        {-5, std::nullopt, 2, {std::nullopt, std::nullopt}},
        {std::nan(""), 12, 1, {std::nullopt, 12}},
        {10.25, 10.75, 2, {21, 22}}, // halves away from zero
        {33.3, 40, 1.5, {50, 60}},
        {40, 40, 3, {120, 120}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeSizeForRatio(c.width, c.height, c.ratio), c.expected)
            << c.width.value_or(-1) << " x " << c.height.value_or(-1) << " @" << c.ratio;

    ImageSizing sizing;
    // The wrapper takes QVariants, where an invalid one is a missing side, and returns a QSize,
    // where the missing side becomes 0.
    EXPECT_EQ(sizing.decodeSize(QVariant(), 50, 2), QSize(0, 100));
    EXPECT_EQ(sizing.decodeSize(40, 40, 2), QSize(80, 80));
}

TEST(SmallViews, ResizedImageFitsTheBoxAndNeverGrows)
{
    // The aspect ratio is kept and the tighter limit wins: 1000 by 500 in a box of 100 by 100
    // could scale by 0.1 or 0.2, takes 0.1 and gives 100 by 50. The scale stops at 1, so 100 by 50
    // in a box of 400 by 400 stays as it is. With no limit given, the original size comes back.
    const struct {
        QSize original;
        std::optional<int> width, height;
        QSize expected;
    } cases[] = {
        {{1000, 500}, 200, std::nullopt, {200, 100}},
        {{1000, 500}, std::nullopt, 100, {200, 100}},
        {{1000, 500}, 100, 100, {100, 50}},
        {{100, 50}, 400, 400, {100, 50}},
        {{1000, 500}, std::nullopt, std::nullopt, {1000, 500}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizedImageSize(c.original, c.width, c.height), c.expected);
}

TEST(SmallViews, SubmittedTextIsTrimmed)
{
    // The flag says whether empty text may be submitted. Trimming touches the ends only, so the
    // space within "a b" stays.
    EXPECT_EQ(submittedText(QStringLiteral("  hello  "), false), QStringLiteral("hello"));
    EXPECT_EQ(submittedText(QStringLiteral("   "), false), std::nullopt);
    // Blank text has two outcomes that callers must keep apart: nullopt above means nothing is
    // submitted, while here an empty string is a real submission.
    EXPECT_EQ(submittedText(QStringLiteral(" \n "), true), QString());
    EXPECT_EQ(submittedText(QStringLiteral("a b"), false), QStringLiteral("a b"));
}

class SmallViewsTest : public test::AppTest {
protected:
    // GoogleTest creates the fixture anew for each test, so windows are not shared between tests,
    // but a second load within one test goes through the same harness.
    test::QmlHarness harness;
    // The ThemeScope gets the id root, so handlers in the body can write root.outcome and the test
    // reads the same property from harness.root(). On false, the callers print harness.errors().
    bool load(const QByteArray &body)
    {
        return harness.loadText("import QtQuick\nimport QtQuick.Controls\nimport Pellmar\nThemeScope {\n"
                                "id: root\nwidth: 640; height: 480\n"
                                + body + "\n}\n");
    }
    // The window content: popups live in its overlay, outside the root item.
    QQuickItem *item(const char *name)
    {
        return test::findItem(harness.view().contentItem(), QString::fromLatin1(name));
    }
};

TEST_F(SmallViewsTest, HoldToConfirmNeedsThirtyTicks)
{
    HoldToConfirmState hold;
    QSignalSpy confirmed(&hold, &HoldToConfirmState::confirmed);
    hold.press();
    // The hold takes 30 ticks in 1500 ms, so a tick is 50 ms. After 1450 ms there have been 29 of
    // them, one short of confirming.
    advance(1450);
    EXPECT_NEAR(hold.progress(), 29.0 / 30, 1e-9);
    hold.release();
    EXPECT_EQ(hold.progress(), 0);
    // Shows that the release also stopped the ticking: had it gone on, 1450 + 1000 ms would have
    // passed the limit and confirmed.
    advance(1000);
    EXPECT_EQ(confirmed.count(), 0);

    hold.press();
    // The thirtieth tick confirms while the press is still held. The progress then stays at 1
    // until the release.
    advance(1500);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(hold.progress(), 1);
    // A press confirms once, however long it lasts; otherwise a long hold would run the confirmed
    // action again.
    advance(2000); // still pressed
    EXPECT_EQ(confirmed.count(), 1);
    hold.release();
    EXPECT_EQ(hold.progress(), 0);
}

TEST_F(SmallViewsTest, HoldToConfirmButtonUnderThePointer)
{
    ASSERT_TRUE(load(R"(
property int confirms: 0
HoldToConfirmButton { objectName: "hold"; anchors.centerIn: parent; label: "Delete account"; onConfirmed: root.confirms++ }
)")) << harness.errors().toStdString();
    QQuickItem *button = item("hold");
    // The mouse events need window coordinates, so the button's own centre is mapped to the scene
    // first.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // Press and release are sent apart, not as one click, so that time can pass with the button
    // held down.
    QTest::mousePress(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // Half of the 1500 ms is 15 of 30 ticks, hence a progress of 0.5.
    advance(750);
    EXPECT_NEAR(button->property("progress").toDouble(), 0.5, 1e-9);
    EXPECT_TRUE(item("holdProgressBar")->isVisible());
    advance(750);
    // Read before the release: confirming does not wait for the pointer to go up. The release just
    // resets the progress and hides the bar.
    EXPECT_EQ(harness.root()->property("confirms").toInt(), 1);
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    processEvents();
    EXPECT_EQ(button->property("progress").toDouble(), 0);
    EXPECT_FALSE(item("holdProgressBar")->isVisible());
}

TEST_F(SmallViewsTest, TextInputDialogYieldsTrimmedTextAndRespectsAllowEmpty)
{
    // Loading the snippet again for the second mode also puts outcome back to "none", so the first
    // mode's result cannot satisfy the second one's wait.
    for (bool allowEmpty : {false, true}) {
        // The flag is spliced into the QML source as a literal, so the dialog has it from its
        // creation.
        ASSERT_TRUE(load(QByteArray(R"(
property var outcome: "none"
TextInputDialog {
    objectName: "dialog"; title: "Rename"; hint: "Name"; initialText: "old"
    allowEmpty: )") + (allowEmpty ? "true" : "false")
                         + R"(
    onSubmitted: (text) => root.outcome = text
    onCancelled: root.outcome = "cancelled"
}
)")) << harness.errors().toStdString();
        QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("dialog"));
        ASSERT_NE(dialog, nullptr);
        QMetaObject::invokeMethod(dialog, "open");
        QQuickItem *field = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // Looked up again on every poll, because the field need not exist before the dialog is
            // open. The assignment also leaves field pointing at the item once the wait succeeds.
            // Focus is part of the condition because the Return key sent below goes to the focused
            // item.
            field = item("textInputField");
            return field && field->hasActiveFocus();
        }));
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("old"));
        // Three spaces are blank after trimming. Without allowEmpty, confirming must leave the
        // dialog open and send nothing; with it, the same click submits an empty string.
        field->setProperty("text", QStringLiteral("   "));
        harness.click(item("textInputConfirm"));
        processEvents();
        if (!allowEmpty) {
            EXPECT_TRUE(dialog->property("visible").toBool()) << "blank text is ignored";
            EXPECT_EQ(harness.root()->property("outcome").toString(), QStringLiteral("none"));
            // Removes the three spaces, so that the field holds just the typed text when Return
            // submits it. Return takes the same trimming path as the button: the outcome is "hi
            // there".
            field->setProperty("text", QString());
            harness.typeText(field, QStringLiteral("  hi there  "));
            harness.keyClick(Qt::Key_Return);
            ASSERT_TRUE(test::waitUntil(
                [&] { return harness.root()->property("outcome").toString() != QLatin1String("none"); }));
            EXPECT_EQ(harness.root()->property("outcome").toString(), QStringLiteral("hi there"));
        } else {
            // The start value "none" is what tells an empty submission from no submission; with an
            // empty start value this wait could not see the difference.
            ASSERT_TRUE(test::waitUntil(
                [&] { return harness.root()->property("outcome").toString() != QLatin1String("none"); }));
            EXPECT_EQ(harness.root()->property("outcome").toString(), QString());
        }
    }
}

TEST_F(SmallViewsTest, TextInputDialogCancelYieldsNothing)
{
    // Both handlers write the same property, so the final "cancelled" also shows that no
    // submission replaced it.
    ASSERT_TRUE(load(R"(
property var outcome: "none"
TextInputDialog { objectName: "dialog"; onSubmitted: (t) => root.outcome = t; onCancelled: root.outcome = "cancelled" }
)")) << harness.errors().toStdString();
    QObject *dialog = harness.root()->findChild<QObject *>(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog, "open");
    // Opened: the enter transition is over and the buttons stand where they stay.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool() && item("textInputCancel"); }));
    harness.click(item("textInputCancel"));
    ASSERT_TRUE(
        test::waitUntil([&] { return harness.root()->property("outcome").toString() == QLatin1String("cancelled"); }));
}

TEST_F(SmallViewsTest, EmptyErrorAvatarAndFooterShowOnlyWhatTheyAreGiven)
{
    // The views stand together in one window and differ in what they are given: with and without a
    // subtitle or an action, an error without a detail, an avatar without an address, and the
    // three states of the footer.
    ASSERT_TRUE(load(R"(
property int retries: 0
Column {
    width: 600
    EmptyStateView { objectName: "plain"; width: 600; height: 150; title: "Nothing here"; subtitle: "" }
    EmptyStateView { objectName: "full"; width: 600; height: 200; title: "No chats"; subtitle: "Start one"
                     action: Button { objectName: "emptyAction"; text: "New chat" } }
    ErrorStateView { objectName: "error"; width: 600; height: 260; message: "Load failed"; retryLabel: "Retry"
                     onRetry: root.retries++ }
    UserAvatar { objectName: "noImage"; url: ""; avatarRadius: 16 }
    LoadMoreFooter { objectName: "loading"; width: 600; loading: true }
    LoadMoreFooter { objectName: "more"; width: 600; loading: false; hasMore: true }
    LoadMoreFooter { objectName: "end"; width: 600; loading: false; hasMore: false }
}
)")) << harness.errors().toStdString();
    // Searches below the named view, because the same inner names can occur in several views of
    // this window. A child that does not exist counts as not visible, so the negative checks pass
    // whether a view hides the part or does not create it.
    auto visibleIn = [&](const char *parent, const char *child) {
        QQuickItem *p = item(parent);
        QQuickItem *c = p ? test::findItem(p, QString::fromLatin1(child)) : nullptr;
        return c && c->isVisible();
    };
    EXPECT_FALSE(visibleIn("plain", "emptyStateSubtitle"));
    EXPECT_FALSE(visibleIn("plain", "emptyStateAction"));
    EXPECT_TRUE(visibleIn("full", "emptyStateSubtitle"));
    EXPECT_TRUE(visibleIn("full", "emptyAction"));
    EXPECT_FALSE(visibleIn("error", "errorStateDetail"));
    QQuickItem *retry = test::findItem(item("error"), QStringLiteral("errorStateRetry"));
    // Retry is a tonal button: filled, yet not in the primary action's colours.
    EXPECT_EQ(retry->property("kind").toString(), QStringLiteral("tonal"));
    EXPECT_GT(retry->property("fillColor").value<QColor>().alpha(), 0);
    EXPECT_NE(retry->property("fillColor").value<QColor>(), retry->property("inkColor").value<QColor>());
    // A single click must raise retry exactly once, which the counter in the root shows.
    harness.click(retry);
    EXPECT_EQ(harness.root()->property("retries").toInt(), 1);

    EXPECT_TRUE(visibleIn("noImage", "userAvatarIcon"));
    EXPECT_FALSE(visibleIn("noImage", "userAvatarImage"));
    // The avatar is given a radius and measured by its width, so 16 becomes 32.
    EXPECT_EQ(item("noImage")->width(), 32);

    // The footer keeps 52 for its spinner while loading and shrinks to 0 when it is idle with more
    // to come, so it leaves no gap in the list. The end text appears when loading and hasMore are
    // both false.
    EXPECT_EQ(item("loading")->implicitHeight(), 52);
    EXPECT_EQ(item("more")->implicitHeight(), 0);
    EXPECT_TRUE(visibleIn("end", "loadMoreEnd"));
    EXPECT_EQ(test::findItem(item("end"), QStringLiteral("loadMoreEnd"))->property("text").toString(),
              QStringLiteral("No more"));
}

TEST_F(SmallViewsTest, CopyTextToClipboard)
{
    const auto ok = test::awaitTask(copyTextToClipboard(QStringLiteral("复制 me")));
    // Must stay an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
    // Reads the system clipboard itself. The text mixes Chinese and Latin letters, so a loss in
    // encoding would show.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("复制 me"));
}

TEST_F(SmallViewsTest, BottomSheetYieldsWhatItsContentClosesItWith)
{
    // The content ends the sheet by emitting closeRequested with a value, and the sheet passes
    // that value on through finished. The handler turns undefined into "none", so closing without
    // a result would differ both from "picked" and from the start value "pending".
    ASSERT_TRUE(load(R"(
property var outcome: "pending"
AppBottomSheet {
    objectName: "sheet"
    builder: Component {
        Item {
            signal closeRequested(var result)
            implicitHeight: 120
            Button { objectName: "pick"; anchors.centerIn: parent; text: "Pick"; onClicked: parent.closeRequested("picked") }
        }
    }
    onFinished: (result) => root.outcome = result === undefined ? "none" : result
}
)")) << harness.errors().toStdString();
    QObject *sheet = harness.root()->findChild<QObject *>(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    QMetaObject::invokeMethod(sheet, "open");
    // At position 1.0 the sheet has slid in completely. Clicking earlier would aim at a button
    // that is still moving.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->property("position").toDouble() == 1.0; }));
    harness.click(item("pick"));
    ASSERT_TRUE(
        test::waitUntil([&] { return harness.root()->property("outcome").toString() != QLatin1String("pending"); }));
    EXPECT_EQ(harness.root()->property("outcome").toString(), QStringLiteral("picked"));
}

TEST_F(SmallViewsTest, EmptyListSectionFillsTheListAndStillScrolls)
{
    ASSERT_TRUE(load(R"(
EmptyStateListSection {
    objectName: "section"; anchors.fill: parent
    child: EmptyMessageView { objectName: "empty"; message: "No sessions"; icon: MaterialIcons.inbox }
}
)")) << harness.errors().toStdString();
    QQuickItem *list = item("section");
    QQuickItem *empty = item("empty");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(empty, nullptr);
    // Two demands meet here: the child is exactly as high as the list, yet the content must be
    // higher than the list, as a list whose content just fits has nothing to scroll.
    EXPECT_EQ(empty->height(), list->height());
    EXPECT_GT(list->property("contentHeight").toDouble(), list->height()) << "can be pulled";
    EXPECT_TRUE(test::findItem(empty, QStringLiteral("emptyStateTitle"))->property("text").toString()
                == QLatin1String("No sessions"));
}

TEST_F(SmallViewsTest, PercentBadgeShowsTheRoundedPercentOrASpinnerWhenUnknown)
{
    ASSERT_TRUE(load(R"(
Column {
    ProgressPercentBadge { objectName: "part"; progress: 0.456 }
    ProgressPercentBadge { objectName: "zero"; progress: 0 }
    ProgressPercentBadge { objectName: "over"; progress: 1.7 }
    ProgressPercentBadge { objectName: "unknown" }
}
)")) << harness.errors().toStdString();
    // The text is the rounded percent while value stays exact: 0.456 is 45.6 %, shown as 46.
    // Progress above 1 is clamped, so 1.7 gives 1 and 100. Zero is a known progress and gets the
    // ring with "0", unlike a badge whose progress was not set.
    const struct {
        const char *name;
        const char *text;
        double value;
    } cases[] = {{"part", "46", 0.456}, {"zero", "0", 0}, {"over", "100", 1}};
    for (const auto &c : cases) {
        QQuickItem *badge = item(c.name);
        EXPECT_EQ(badge->property("percentText").toString(), QLatin1String(c.text)) << c.name;
        EXPECT_DOUBLE_EQ(badge->property("value").toDouble(), c.value) << c.name;
        EXPECT_EQ(badge->width(), 26) << c.name;
        EXPECT_TRUE(test::findItem(badge, QStringLiteral("progressPercentRing"))->isVisible()) << c.name;
        EXPECT_FALSE(test::findItem(badge, QStringLiteral("progressPercentSpinner"))->isVisible()) << c.name;
    }
    // Without a progress the badge is a spinner 18 wide instead of a ring 26 wide, and shows no
    // number.
    QQuickItem *unknown = item("unknown");
    EXPECT_EQ(unknown->width(), 18);
    EXPECT_TRUE(test::findItem(unknown, QStringLiteral("progressPercentSpinner"))->isVisible());
    EXPECT_FALSE(test::findItem(unknown, QStringLiteral("progressPercentRing"))->isVisible());
    EXPECT_FALSE(test::findItem(unknown, QStringLiteral("progressPercentText"))->isVisible());
}

TEST_F(SmallViewsTest, UserNameLabelTakesOnlyTheWidthItNeedsThenElides)
{
    ASSERT_TRUE(load(R"(
Column {
    UserNameLabel { objectName: "short"; profile: ({ username: "ann" }) }
    UserNameLabel { objectName: "long"; width: 80; profile: ({ username: "a-very-long-user-name-that-cannot-fit" }) }
    UserNameLabel { objectName: "none" }
}
)")) << harness.errors().toStdString();
    QQuickItem *shortText = test::findItem(item("short"), QStringLiteral("userNameText"));
    EXPECT_EQ(shortText->property("text").toString(), QStringLiteral("ann"));
    // The implicit width follows the text, so three letters ask for less than the 80 that the long
    // name is limited to below.
    EXPECT_LT(item("short")->implicitWidth(), 80);
    EXPECT_EQ(shortText->property("font").value<QFont>().weight(), QFont::Bold);
    QQuickItem *longText = test::findItem(item("long"), QStringLiteral("userNameText"));
    // The text keeps within the width the label was given, and Text reports truncated when it had
    // to elide.
    EXPECT_LE(longText->width(), 80);
    EXPECT_TRUE(longText->property("truncated").toBool());
    // A label without a profile shows empty text instead of failing on the missing name.
    EXPECT_EQ(test::findItem(item("none"), QStringLiteral("userNameText"))->property("text").toString(), QString());
}

TEST_F(SmallViewsTest, LocalMessagesSheetResetsOnlyAfterTheFullHoldAndCancelCloses)
{
    ASSERT_TRUE(load(R"(
property int resets: 0
property var outcome: "pending"
AppBottomSheet {
    objectName: "sheet"
    builder: Component {
        LocalMessagesSummaryTile { roomCount: 0; messageCount: 0; databaseSize: "0 B"; onReset: root.resets++ }
    }
    onFinished: (result) => root.outcome = result === undefined ? "none" : result
}
)")) << harness.errors().toStdString();
    QObject *sheet = harness.root()->findChild<QObject *>(QStringLiteral("sheet"));
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->property("position").toDouble() == 1.0; }));
    // Zero counts are written out as numbers, not left blank or hidden.
    EXPECT_EQ(item("localMessagesRooms")->property("text").toString(), QStringLiteral("Rooms: 0"));
    EXPECT_EQ(item("localMessagesMessages")->property("text").toString(), QStringLiteral("Messages: 0"));
    EXPECT_EQ(item("localMessagesSize")->property("text").toString(), QStringLiteral("Database size: 0 B"));

    QQuickItem *hold = item("localMessagesReset");
    const QPoint centre = hold->mapToScene(QPointF(hold->width() / 2, hold->height() / 2)).toPoint();
    QTest::mousePress(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // 1400 ms is 100 ms short of the full hold, so letting go here must not reset anything.
    advance(1400);
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    processEvents();
    EXPECT_EQ(harness.root()->property("resets").toInt(), 0);
    QTest::mousePress(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // A full 1500 ms held in a press of its own resets exactly once.
    advance(1500);
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    processEvents();
    EXPECT_EQ(harness.root()->property("resets").toInt(), 1);

    harness.click(item("localMessagesCancel"));
    ASSERT_TRUE(
        test::waitUntil([&] { return harness.root()->property("outcome").toString() != QLatin1String("pending"); }));
    // Cancel closes the sheet without a result, which the handler records as "none". The counter
    // still at 1 shows that closing does not reset again.
    EXPECT_EQ(harness.root()->property("outcome").toString(), QStringLiteral("none"));
    EXPECT_EQ(harness.root()->property("resets").toInt(), 1);
}
