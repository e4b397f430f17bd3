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

} // namespace
