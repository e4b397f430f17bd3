// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

#include <QQuickView>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pm::test {

/// Base fixture: each test gets its own home folder, the platform plug-ins registered
/// against a hidden main window, a fake clock, and clean service instances afterwards.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Registers the runner's plug-ins (done by SetUp unless registerPlugins() returns false).
    virtual bool registerPlugins() const { return true; }
    /// Whether SetUp installs the fake clock (tests of real sockets may want real time).
    virtual bool useFakeClock() const { return true; }

    [[nodiscard]] QString homePath() const { return m_home->path(); }
    [[nodiscard]] QQuickView &mainWindow() { return *m_window; }
    FakeClock &clock() { return *m_clock; }

    /// Advances the fake clock and then lets queued events run.
    void advance(qint64 ms);
    static void processEvents();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<FakeClock> m_clock;
};

/// The command line the program sees after its name (QCoreApplication::arguments()), until the next call.
void setProgramArguments(const QStringList &arguments);

/// The source tree, for fixtures kept beside the tests.
QString sourceDir();
QString buildDir();

} // namespace pm::test
