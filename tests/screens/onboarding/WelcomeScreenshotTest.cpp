// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome screen as a new user first sees it, rendered in full on the test display.
#include "OnboardingTestSupport.h"
#include "QmlHarness.h"
#include "services/l10n/ScopedLanguage.h"

#include <QDir>
#include <QImage>

using namespace pm;
using namespace pm::test;

namespace {

class WelcomeScreenshotTest : public OnboardingTest {};

TEST_F(WelcomeScreenshotTest, WelcomeScreenInEnglishAndChinese)
{
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    for (const char *language : {"en", "zh"}) {
        ScopedLanguage::set(language);
        QmlHarness h;
        ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar
ThemeScope {
    width: 900; height: 800
    required property AppRouter appRouter
    RouterView { anchors.fill: parent; router: appRouter }
})",
                               {{QStringLiteral("appRouter"), QVariant::fromValue(router.get())}}))
            << h.errors().toStdString();
        QQuickItem *button = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (button = h.findVisible(QStringLiteral("welcomeGetStarted"))) != nullptr; }));
        ASSERT_TRUE(h.waitVisible(button));
        // The page has faded in, and the logo is painted once its image has loaded.
        ASSERT_TRUE(waitUntil([&] {
            qreal opacity = 1;
            for (QQuickItem *i = button; i; i = i->parentItem())
                opacity *= i->opacity();
            return opacity == 1;
        }));
        QQuickItem *logo = h.findVisible(QStringLiteral("welcomeLogo"));
        ASSERT_NE(logo, nullptr);
        ASSERT_TRUE(waitUntil([&] { return logo->property("ready").toBool(); }));
        const QString png = dir + QStringLiteral("/welcome-%1.png").arg(QString::fromLatin1(language));
        ASSERT_FALSE(h.grab(png).isEmpty());
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        // The button is filled with the primary colour: beside its text it differs from the page around it.
        const QPointF centre = button->mapToScene(QPointF(button->width() * 0.15, button->height() / 2));
        EXPECT_NE(image.pixel(centre.toPoint()), image.pixel(5, 5)) << language;
        // The logo's rounded corner stays clear while its middle is drawn.
        const QPointF corner = logo->mapToScene(QPointF(1, 1));
        const QPointF middle = logo->mapToScene(QPointF(logo->width() / 2, logo->height() / 2));
        EXPECT_EQ(image.pixel(corner.toPoint()), image.pixel(5, 5)) << language;
        EXPECT_NE(image.pixel(middle.toPoint()), image.pixel(5, 5)) << language;
        h.view().setSource(QUrl());
    }
}

} // namespace
