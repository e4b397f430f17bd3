// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "shell/theme/AppTheme.h"
#include "views/common/MotionSupport.h"

#include <QQuickItem>

#include <cmath>

using namespace pm;

// Checks the motion curves and pulses as plain functions at chosen times, then the mapping of
// locale codes for dates, then small QML views loaded from inline text. The function tests need no
// fixture. The view tests share the AppTest fixture: they build a harness with animations off,
// find items by objectName and read the properties that QML worked out. AppTheme is one shared
// instance, and both the views and the expected theme colours come from it.
TEST(Motion, CurvesPassThroughTheirEndsAndControlPoints)
{
    for (auto curve : {motion::easeOutCubic, motion::easeInCubic, motion::easeOut, motion::easeIn}) {
        EXPECT_NEAR(curve(0), 0, 1e-6);
        EXPECT_NEAR(curve(1), 1, 1e-6);
    }
    // Ease-out is ahead of the line at the middle, ease-in behind it; the cubic ones more so.
    EXPECT_GT(motion::easeOutCubic(0.5), motion::easeOut(0.5));
    EXPECT_GT(motion::easeOut(0.5), 0.5);
    EXPECT_LT(motion::easeInCubic(0.5), motion::easeIn(0.5));
    EXPECT_LT(motion::easeIn(0.5), 0.5);
    // ease-in (0.42, 0, 1, 1) at x = 0.5 is about 0.315 (the CSS curve's value).
    EXPECT_NEAR(motion::easeIn(0.5), 0.3153, 2e-3);
}

TEST(Motion, TypingDotsNeverPeakTogether)
{
    // Dot 1 lags dot 0 by 0.14 of a cycle in size and 0.16 in lift.
    for (double t : {0.2, 0.5, 0.8}) {
        // At t = 0.8 dot 2 is asked at 1.08, past the end of a cycle, so the functions must also
        // hold for times above 1.
        EXPECT_NEAR(motion::typingDotSize(t + 0.14, 1), motion::typingDotSize(t, 0), 1e-9);
        EXPECT_NEAR(motion::typingDotLift(t + 0.16, 1), motion::typingDotLift(t, 0), 1e-9);
        // The lag grows with the dot's number: dot 2 trails dot 0 by 2 * 0.14 = 0.28.
        EXPECT_NEAR(motion::typingDotSize(t + 0.28, 2), motion::typingDotSize(t, 0), 1e-9);
    }
    EXPECT_NEAR(motion::typingDotSize(0.55, 0), 1, 1e-6);
    EXPECT_NEAR(motion::typingDotSize(0, 0), 0, 1e-6);
    // At 0.55 dot 0 is at its peak while dot 1 is where dot 0 was at 0.41, still short of full
    // size.
    EXPECT_LT(motion::typingDotSize(0.55, 1), 0.99);
}

TEST(Motion, FlashPulsesThreeTimesAndFades)
{
    // The function takes a share from 0 to 1, so times in ms are divided by the full length.
    const double ms = 1260;
    // Three pulses of 1260 / 3 = 420 ms each peak at their middles. The last peak is at 1050 /
    // 1260 = 0.833, just before the fade sets in, so it still reaches the full 0.42.
    for (double peak : {210.0, 630.0, 1050.0})
        EXPECT_NEAR(motion::flashOpacity(peak / ms), 0.42, 1e-6) << peak;
    EXPECT_NEAR(motion::flashOpacity(0), 0, 1e-9);
    EXPECT_NEAR(motion::flashOpacity(1), 0, 1e-9);
    // From 85 % on the fade cuts the pulse: at 1155 ms the pulse alone would be 0.21.
    EXPECT_NEAR(motion::flashOpacity(1155 / ms), 0.21 * (1 - 1155 / ms) / 0.15, 1e-6);
    // 1155 / 1260 is 0.9167, so the fade leaves 0.0833 / 0.15 = 0.556 of the pulse, about 0.117.
    EXPECT_LT(motion::flashOpacity(1155 / ms), 0.21);
    EXPECT_NEAR(motion::skeletonBlend(0.9, true), 0.525, 1e-9);
    EXPECT_NEAR(motion::skeletonBlend(0.2, false), 0.42, 1e-9);
}

// A replaced code keeps its region (iw_IL gives he_IL), a hyphen becomes an underscore (en-GB
// gives en_GB), and xx_YY falls back to its bare language, xx.
TEST(DateLocale, DeprecatedCodesAndMissingData)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"och", "zh"},      {"iw", "he"},       {"iw_IL", "he_IL"}, {"in", "id"}, {"en_US", "en_US"},
        {"zh_CN", "zh_CN"}, {"en-GB", "en_GB"}, {"xx_YY", "xx"},    {"de", "de"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dateFormatLocaleFor(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

namespace {
class SmallAnimatedViewsTest : public test::AppTest {};
} // namespace

TEST_F(SmallAnimatedViewsTest, DurationsFollowTheAnimationSwitch)
{
    // Passes whichever way the switch stands at the start; the suppression below must then give 0
    // in both cases.
    EXPECT_EQ(animationDurationOf(200), AppTheme::instance().animationsEnabled() ? 200 : 0);
    AppTheme::instance().setAnimationsSuppressed(true);
    EXPECT_TRUE(animationsDisabled());
    EXPECT_EQ(animationDurationOf(200), 0);
    // Lifted again because the theme instance outlives this test.
    AppTheme::instance().setAnimationsSuppressed(false);
}

TEST_F(SmallAnimatedViewsTest, SheetFrameStaysWithinItsShareOfTheWindow)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    harness.view().resize(600, 800);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    id: root
    width: 600; height: 800
    property int closes: 0
    SheetFrame {
        objectName: "frame"
        width: 600
        title: "A title long enough to be cut with an ellipsis at the end of the header row"
        heightFactor: 0.7
        hasCloseHandler: true
        onCloseClicked: root.closes += 1
        body: Component { Rectangle { implicitHeight: 2000; color: "red" } }
    }
}
)")) << harness.errors().toStdString();
    QQuickItem *box = harness.find(QStringLiteral("sheetFrameBox"));
    ASSERT_NE(box, nullptr);
    // The height is read after frames have passed, so that the layout has run.
    ASSERT_TRUE(harness.waitFrames());
    // The body asks for 2000, so the limit decides: 800 * 0.7 = 560. The lower bound shows that
    // the frame really grows towards that limit.
    EXPECT_LE(box->height(), 560.0);
    EXPECT_GT(box->height(), 500.0);
    harness.click(QStringLiteral("sheetFrameClose"));
    EXPECT_EQ(harness.root()->property("closes").toInt(), 1);
}

TEST_F(SmallAnimatedViewsTest, MentionChipOfTheSignedInUser)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 300; height: 100
    Row {
        MentionChip { objectName: "me"; username: "Alice"; me: true }
        MentionChip { objectName: "other"; username: "bob"; color: "#336699" }
    }
}
)")) << harness.errors().toStdString();
    QQuickItem *me = harness.find(QStringLiteral("me"));
    QQuickItem *other = harness.find(QStringLiteral("other"));
    ASSERT_TRUE(me && other);
    // The user's own chip is given no colour and takes the theme's tertiary; the other one shows
    // the colour it was given.
    EXPECT_EQ(me->property("tone").value<QColor>(), AppTheme::instance().colors().tertiary);
    EXPECT_EQ(other->property("tone").value<QColor>(), QColor(QStringLiteral("#336699")));
    QQuickItem *pill = test::findItem(me, QStringLiteral("mentionPill"));
    ASSERT_NE(pill, nullptr);
    // The fill is told apart by its alpha: 0.25 for the user's own chip against 0.10 for
    // another's.
    EXPECT_NEAR(pill->property("color").value<QColor>().alphaF(), 0.25, 0.01);
    EXPECT_NEAR(test::findItem(other, QStringLiteral("mentionPill"))->property("color").value<QColor>().alphaF(), 0.10,
                0.01);
    const QFont bold = test::findItem(me, QStringLiteral("mentionName"))->property("font").value<QFont>();
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(test::findItem(other, QStringLiteral("mentionName"))->property("font").value<QFont>().weight(),
              QFont::Medium);
}

TEST_F(SmallAnimatedViewsTest, AvatarOfRadiusEight)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 100; height: 100
    Row {
        UserAvatar { objectName: "empty"; avatarRadius: 8 }
        UserAvatar { objectName: "pictured"; avatarRadius: 8; url: "image://pmmdslot/0/4/4" }
    }
}
)")) << harness.errors().toStdString();
    QQuickItem *icon = test::findItem(harness.find(QStringLiteral("empty")), QStringLiteral("userAvatarIcon"));
    ASSERT_NE(icon, nullptr);
    // The icon is 1.2 times the radius: 8 * 1.2 = 9.6. The picture below fills the whole diameter,
    // 16.
    EXPECT_NEAR(icon->property("size").toDouble(), 9.6, 1e-9);
    QQuickItem *image = test::findItem(harness.find(QStringLiteral("pictured")), QStringLiteral("userAvatarImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSizeF(16, 16));
}

TEST_F(SmallAnimatedViewsTest, NetworkAvatarStatusIconAndMonospaceBlock)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 300; height: 200
    Column {
        width: 300
        NetworkAvatar { objectName: "small" }
        StatusIcon { objectName: "online"; active: true; size: 20 }
        StatusIcon { objectName: "offline"; size: 20 }
        MonospaceTextBlock { objectName: "pem"; width: 300; text: "<b>SHA</b> & 1\nline two" }
    }
}
)")) << harness.errors().toStdString();
    QQuickItem *avatar = harness.find(QStringLiteral("small"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->size(), QSizeF(28, 28));
    // The icon size does not follow from the radius here: 14 * 1.2 would be 16.8.
    EXPECT_NEAR(test::findItem(avatar, QStringLiteral("userAvatarIcon"))->property("size").toDouble(), 18, 1e-9);

    QQuickItem *on = harness.find(QStringLiteral("online"));
    QQuickItem *off = harness.find(QStringLiteral("offline"));
    // The two states differ in glyph as well as in colour, so they can be told apart without
    // seeing colour.
    EXPECT_NE(on->property("text"), off->property("text"));
    EXPECT_EQ(on->property("color").value<QColor>(), AppTheme::instance().colors().primary);
    EXPECT_EQ(off->property("color").value<QColor>(), AppTheme::instance().colors().error);

    // Markup in the shown text is text: a fingerprint or PEM is never read as HTML.
    QQuickItem *text = test::findItem(harness.find(QStringLiteral("pem")), QStringLiteral("monospaceText"));
    ASSERT_NE(text, nullptr);
    QString plain;
    // getText returns the text without formatting, so tags that had been read as markup would be
    // missing from the result.
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    // QML decodes the \n, as the raw string leaves it alone. The break comes back as U+2028, a
    // line separator, and not as a newline.
    EXPECT_EQ(plain, QStringLiteral("<b>SHA</b> & 1\u2028line two"));
}
