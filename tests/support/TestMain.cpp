// SPDX-License-Identifier: GPL-3.0-or-later
// Test main: a real QApplication (offscreen unless told otherwise) around GoogleTest.
#include "core/Log.h"
#include "core/Paths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // Test processes run side by side: none may hand over to another copy on the real port.
    if (qEnvironmentVariableIsEmpty("PELLMAR_SINGLE_INSTANCE_PORT"))
        qputenv("PELLMAR_SINGLE_INSTANCE_PORT", "0");
    ::testing::InitGoogleTest(&argc, argv);

    // No test ever touches the user's real files: the whole run lives in one temporary home.
    QTemporaryDir home;
    pm::paths::setHome(home.path());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellmar_client_tests"));
    QApplication::setQuitOnLastWindowClosed(false);
    pm::Logger::installQtMessageHandler();
    pm::Logger::instance().setEchoToStderr(!qEnvironmentVariableIsEmpty("PM_TEST_LOG"));
    return RUN_ALL_TESTS();
}
