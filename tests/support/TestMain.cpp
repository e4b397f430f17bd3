// SPDX-License-Identifier: GPL-3.0-or-later
// Test main: a real QApplication (offscreen unless told otherwise) around GoogleTest.
#include "core/Log.h"
#include "core/Paths.h"
#include "plugins/QtWebViewSheets.h"
#include "services/update/UpdateSettings.h"
#include "shell/root/ClientAppState.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

// NAME=VALUE lines given to pm_add_test(... ENV ...), generated per test binary.
// An array, not a pointer: read before the program is relocated (by the sanitizer's set-up).
extern "C" const char pm_test_extra_env[];

// Sanitizer settings live in the binary so every way of starting a test gets them. The web
// engine's own code frees some objects through a base of another size; only its suites allow that.
namespace {
// Runs before the sanitizer is set up: no library call and no checked memory access.
__attribute__((no_sanitize("address", "undefined"))) bool extraEnvHas(const char *needle)
{
    for (const char *h = pm_test_extra_env; *h; ++h) {
        const char *a = h;
        const char *b = needle;
        while (*a && *b && *a == *b) {
            ++a;
            ++b;
        }
        if (!*b)
            return true;
    }
    return false;
}
} // namespace

extern "C" const char *__asan_default_options()
{
    if (extraEnvHas("PM_TEST_WANTS_WEBENGINE=1"))
        return "detect_leaks=1:detect_odr_violation=0:new_delete_type_mismatch=0";
    return "detect_leaks=1:detect_odr_violation=0";
}
extern "C" const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char *__lsan_default_options() { return "suppressions=" PM_LSAN_SUPPRESSIONS ":print_suppressions=0"; }

namespace {

// A request the fake server refused, as the real server would, fails the test that sent it unless
// the test declared it (FakeServer::expectRefusal). The fake server is found by name: not every
// suite links it.
class FakeServerRefusals : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        using Take = void (*)(void (*)(void *, const char *), void *);
        auto take = reinterpret_cast<Take>(dlsym(RTLD_DEFAULT, "pm_fake_server_take_unexpected_refusals"));
        if (!take)
            return;
        std::vector<std::string> lines;
        take([](void *context, const char *line) { static_cast<std::vector<std::string> *>(context)->push_back(line); },
             &lines);
        for (const std::string &line : lines)
            ADD_FAILURE() << "the fake server " << line;
    }
};

void applyTestEnvironment()
{
    auto setDefault = [](const char *name, const QByteArray &value) {
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    };
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QT_QUICK_CONTROLS_STYLE", "Material");
    setDefault("QT_LOGGING_RULES", "qt.qml.compiler=false");
    setDefault("PM_SOURCE_DIR", PM_TEST_SOURCE_DIR);
    setDefault("PM_BUILD_DIR", PM_TEST_BUILD_DIR);
    // Every machine runs the suite in one clock zone and one locale, whatever it is set to; a
    // suite that needs another names it in its ENV.
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    for (const QByteArray &line : QByteArray(pm_test_extra_env).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
    }
}
} // namespace

namespace {
// The command line the application reads: the test binary's own (what GoogleTest left), then room
// for the arguments setProgramArguments() puts after the program's name.
constexpr int kMaxProgramArguments = 8;
int g_appArgc = 0;
std::vector<char *> g_appArgv;
} // namespace

namespace pm::test {

void setProgramArguments(const QStringList &arguments)
{
    static std::vector<QByteArray> kept;
    if (arguments.size() > kMaxProgramArguments)
        qFatal("setProgramArguments: more than %d arguments", kMaxProgramArguments);
    kept.clear();
    for (const QString &a : arguments)
        kept.push_back(a.toLocal8Bit());
    for (size_t i = 0; i < kept.size(); ++i)
        g_appArgv[i + 1] = kept[i].data();
    g_appArgv[kept.size() + 1] = nullptr;
    g_appArgc = int(kept.size()) + 1;
}

} // namespace pm::test

int main(int argc, char **argv)
{
    applyTestEnvironment();
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // Suites that render for real (screenshots) ask for the test session's X display and the rhi
    // backend; plain offscreen has no OpenGL and Material's shader parts would not be drawn.
    if (!qEnvironmentVariableIsEmpty("PM_TEST_WANTS_DISPLAY") && !qEnvironmentVariableIsEmpty("PM_TEST_DISPLAY")) {
        qputenv("DISPLAY", qgetenv("PM_TEST_DISPLAY"));
        qputenv("QT_QUICK_BACKEND", "rhi");
        // Mesa unloads its driver at exit, which leaves LeakSanitizer with frames of an unknown module
        // it cannot match against the suppressions; keeping the driver loaded keeps its name.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    }
    // Test processes run side by side: none may hand over to another copy on the real port.
    if (qEnvironmentVariableIsEmpty("PELLMAR_SINGLE_INSTANCE_PORT"))
        qputenv("PELLMAR_SINGLE_INSTANCE_PORT", "0");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FakeServerRefusals);

    // No test ever touches the user's real files: the whole run lives in one temporary home.
    QTemporaryDir home;
    pm::paths::setHome(home.path());

    // Suites with web views set the engine up as the program does, before the application.
    if (!qEnvironmentVariableIsEmpty("PM_TEST_WANTS_WEBENGINE")) {
        // Pages render in software: a busy or missing GPU must not lose a frame or a command buffer.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu");
        pm::runner::prepareWebEngine();
    }
    // The application reads its command line from this array (QCoreApplication::arguments()), which
    // setProgramArguments() refills: a journey starts the program with the arguments a user gives it.
    g_appArgv.assign(argv, argv + argc);
    g_appArgv.resize(size_t(std::max(argc, 1)) + kMaxProgramArguments + 1, nullptr);
    g_appArgc = argc;
    QApplication app(g_appArgc, g_appArgv.data());
    QApplication::setApplicationName(QStringLiteral("pellmar_client_tests"));
    QApplication::setQuitOnLastWindowClosed(false);
    pm::Logger::installQtMessageHandler();
    pm::Logger::instance().setEchoToStderr(!qEnvironmentVariableIsEmpty("PM_TEST_LOG"));
    // No test reaches the real update server: a page that checks for updates meets a closed port.
    pm::update::UpdateSettings offline = pm::update::UpdateSettings::build();
    offline.serverBaseUrl = QStringLiteral("https://127.0.0.1:9");
    pm::update::UpdateSettings::setForTests(offline);
    // As the program's entry point says it: a build has an update server when its settings name one.
    pm::root::ClientAppState::setUpdatesConfigured([] { return pm::update::UpdateSettings::current().configured(); });
    return RUN_ALL_TESTS();
}
