// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page wide and narrow, in light and dark, rendered in full on the test display.
#include "QmlHarness.h"
#include "SettingsTestSupport.h"
#include "shell/theme/AppTheme.h"

#include <QDir>

using namespace pm;
using namespace pm::test;

namespace {

class SettingsScreenshotTest : public SettingsPageTest {};

TEST_F(SettingsScreenshotTest, WideAndNarrowInLightAndDark)
{
    const QString dir = buildDir() + u("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const bool dark : {false, true}) {
        put(u("theme"), dark ? u("dark") : u("light"));
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        for (const auto &[name, width, height] : {std::tuple{"wide", 1000, 760}, std::tuple{"narrow", 420, 820}}) {
            QmlHarness h(QmlHarness::Animations::Off);
            h.view().resize(width, height);
            ASSERT_TRUE(h.loadText(QStringLiteral(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: %1; height: %2
    AppSettingsScreen { anchors.fill: parent }
})")
                                       .arg(width)
                                       .arg(height)
                                       .toUtf8()))
                << h.errors().toStdString();
            QQuickItem *tile = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (tile = h.findVisible(u("settingTile_language"))) != nullptr; }));
            ASSERT_TRUE(h.waitVisible(tile));
            ASSERT_TRUE(h.waitSettled());
            const QString png =
                u("%1/settings-%2-%3.png").arg(dir, QString::fromLatin1(name), dark ? u("dark") : u("light"));
            ASSERT_FALSE(h.grab(png).isEmpty()) << png.toStdString();
            const QImage image(png);
            ASSERT_FALSE(image.isNull());
            // A card stands out from the page behind it.
            const QPointF inCard = tile->mapToScene(QPointF(tile->width() - 30, 4));
            const QPointF page = tile->mapToScene(QPointF(2, -3));
            EXPECT_NE(image.pixel(inCard.toPoint()), image.pixel(page.toPoint())) << name << dark;
            const int lightness = QColor(image.pixel(image.width() - 2, image.height() - 2)).lightness();
            EXPECT_EQ(lightness < 128, dark) << name;
        }
    }
}

// The Language drop-down's menu in each theme: its box in the theme's colours and its entries
// readable on it (the menu sits in the window's overlay, outside the page's theme scope).
TEST_F(SettingsScreenshotTest, DropDownMenusFollowTheTheme)
{
    const QString dir = buildDir() + u("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const bool dark : {false, true}) {
        put(u("theme"), dark ? u("dark") : u("light"));
        ASSERT_TRUE(waitUntil([&] { return AppTheme::instance().dark() == dark; }));
        QmlHarness h(QmlHarness::Animations::Off);
        h.view().resize(1000, 760);
        ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
import Pellmar.screens.settings
ThemeScope {
    width: 1000; height: 760
    AppSettingsScreen { anchors.fill: parent }
})")) << h.errors().toStdString();
        QQuickItem *box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = h.findVisible(u("settingDropdown_language"))) != nullptr; }));
        ASSERT_TRUE(h.waitVisible(box));
        h.click(box);
        auto *popup = box->property("popup").value<QObject *>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
        ASSERT_TRUE(h.waitSettled());
        const QString png = u("%1/settings-menu-%2.png").arg(dir, dark ? u("dark") : u("light"));
        ASSERT_FALSE(h.grab(png).isEmpty()) << png.toStdString();
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        auto *background = popup->property("background").value<QQuickItem *>();
        ASSERT_NE(background, nullptr);
        const QRectF area = background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
        ASSERT_GT(area.width(), 20);
        const QColor fill(image.pixel(area.toRect().topLeft() + QPoint(4, area.height() / 2)));
        EXPECT_EQ(fill.lightness() < 128, dark) << "the menu's box, dark " << dark;
        // Somewhere in the box an entry's text stands out clearly from it.
        int contrast = 0;
        for (int y = int(area.top()) + 2; y < int(area.bottom()) - 2; y += 2)
            for (int x = int(area.left()) + 2; x < int(area.right()) - 2; x += 2)
                contrast = std::max(contrast, std::abs(QColor(image.pixel(x, y)).lightness() - fill.lightness()));
        EXPECT_GT(contrast, 100) << "the entries are readable, dark " << dark;
        // Closed and unfocused before the page goes: a focused drop-down torn down with its page crashes Qt 6.4.
        h.keyClick(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
        h.root()->forceActiveFocus();
    }
}

} // namespace
