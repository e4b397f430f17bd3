// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-in screen as a new user meets it in the window, rendered in full on the test display at
// the size the AppStream metainfo gives its screenshot: <build>/screenshots/sign-in.png.
#include "../shell/root/ScriptedSession.h"
#include "../views/common/DisplaySession.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "services/settings/SettingsStore.h"
#include "shell/root/ClientAppState.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

using namespace pm;
using namespace pm::root;

namespace {

const bool kFullRendering = test::useTestDisplay("offscreen", true);

// The size the metainfo declares for its screenshot.
QSize declaredScreenshotSize()
{
    QFile file(QStringLiteral(PM_METAINFO_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("image")) {
            const QXmlStreamAttributes a = xml.attributes();
            return {a.value(QStringLiteral("width")).toInt(), a.value(QStringLiteral("height")).toInt()};
        }
    }
    return {};
}

class SignInScreenshotTest : public test::AppTest {};

TEST_F(SignInScreenshotTest, SignInScreenAtTheMetainfoScreenshotSize)
{
    ASSERT_TRUE(kFullRendering) << "PM_TEST_DISPLAY is not set: the screenshot needs the test display";
    const QSize size = declaredScreenshotSize();
    ASSERT_TRUE(size.isValid() && !size.isEmpty()) << PM_METAINFO_FILE;
    ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
    test::ScriptedSession session;
    session.savedUser = false;
    test::RecordingServices services;
    // Past the welcome screen, nobody signed in yet.
    ClientAppState state({false, false, false, false}, &session, &services,
                         ClientAppState::Sources{{}, [] { return true; }});
    test::QmlHarness h(test::QmlHarness::Animations::Off);
    h.view().resize(size);
    ASSERT_TRUE(h.loadUrl(QUrl(QStringLiteral("qrc:/Pellmar/shell/root/RootView.qml")),
                          {{QStringLiteral("appState"), QVariant::fromValue(&state)}}))
        << h.errors().toStdString();
    QQuickItem *login = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (login = h.findVisible(QStringLiteral("loginButton"))) != nullptr; }));
    QQuickItem *logo = h.findVisible(QStringLiteral("builtInLogo"));
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return logo->property("status").toInt() == 1; })); // Image.Ready
    ASSERT_TRUE(h.waitSettled());

    const QString dir = test::buildDir() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/sign-in.png");
    ASSERT_FALSE(h.grab(path).isEmpty());
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
    // The sign-in button is drawn in the primary colour against the page around it.
    const QPoint button = login->mapToScene(QPointF(login->width() * 0.1, login->height() / 2)).toPoint();
    const QPoint beside = login->mapToScene(QPointF(-8, login->height() / 2)).toPoint();
    EXPECT_NE(image.pixel(button), image.pixel(beside));
}

} // namespace
