// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApp.h"

#include "AppMain.h"
#include "core/Paths.h"
#include "core/Service.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GeneratedPluginRegistrant.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace pm::test {

// Builds the surroundings of a single test and takes them down again in dependency order. The home
// folder is set before anything that may look up a path, and the clock before the plug-ins.
// Teardown drops views, services, plug-ins, window, clock and home in that order, running events
// in between so deferred deletions finish while what they use still stands.
void AppTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    paths::setHome(m_home->path());
    if (useFakeClock()) {
        m_clock = std::make_unique<FakeClock>();
        Clock::setCurrent(m_clock.get());
    }
    if (registerPlugins()) {
        m_window = std::make_unique<QQuickView>();
        m_window->setGeometry(0, 0, 1280, 800);
        addQmlImportDirs(*m_window->engine());
        runner::registerGeneratedPlugins(platform::PlatformRegistry::instance(), *m_window);
    }
}

void AppTest::TearDown()
{
    // Views go first: their teardown still talks to the services they were built on.
    if (m_window)
        m_window->setSource(QUrl());
    processEvents();
    ServiceRegistry::destroyAllForTests();
    processEvents();
    platform::PlatformRegistry::instance().clear();
    m_window.reset();
    // Unset first, so the current clock never points at a destroyed one.
    Clock::setCurrent(nullptr);
    m_clock.reset();
    processEvents();
    m_home.reset();
}

void AppTest::advance(qint64 ms)
{
    processEvents();
    if (m_clock)
        m_clock->advance(ms);
    processEvents();
}

void AppTest::processEvents()
{
    // A plain processEvents call can leave deleteLater objects waiting, so they are flushed
    // explicitly, and once more for those the handlers released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString sourceDir() { return qEnvironmentVariable("PM_SOURCE_DIR", QStringLiteral(".")); }
QString buildDir() { return qEnvironmentVariable("PM_BUILD_DIR", QStringLiteral(".")); }

} // namespace pm::test
