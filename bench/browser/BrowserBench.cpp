// SPDX-License-Identifier: GPL-3.0-or-later
// The browser screen's tabs against bare WebEngineViews in the same run, on one local page:
// the time from opening a tab until the page has loaded (x_bare, goal at most 1.2), and the
// memory of eight live tabs, the web engine's processes included (x_bare, goal at most 1.15).
#include "AppMain.h"
#include "PageServer.h"
#include "ProcessTree.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "plugins/QtWebViewSheets.h"
#include "screens/browser/BrowserScreenState.h"
#include "services/browser/BrowserTabs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <unistd.h>

using namespace pm;

namespace {

// Compares the browser screen's tabs with bare web views that load the same local page in the same
// window. main sets up the home directory, the platform channels, the page server and the QML
// scene, then runs the benchmarks, which reach the server and scene through two global pointers.
// Loading is asynchronous, so each step starts something and then spins the event loop until a
// condition holds. Page numbers differ between tabs and bare views, so one side does not reload an
// address the other has just used.
const QByteArray kPage = R"(<html><head><title>Bench</title><meta name="theme-color" content="#336699"></head>
<body><h1>Local page</h1><p>A page of some text for the engine to lay out.</p></body></html>)";

// Both point at locals of main and own nothing; they must be set before a benchmark runs.
test::PageServer *g_server = nullptr;
QQuickView *g_view = nullptr;

// Handles events until the condition holds, or returns false once the deadline has passed. The
// condition is tested first, so one that already holds returns without handling events. A
// condition that is never true makes this a plain pause during which events still run.
bool spinUntil(const std::function<bool()> &done, int deadlineMs = 30'000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// main serves /page0 to /page399, so n must stay in that range.
QString pageUrl(int n) { return g_server->url(QStringLiteral("/page%1").arg(n)); }

/// A bare view on the engine's default profile, loading the page, in the same window.
QQuickItem *bareView(const QString &url)
{
    // Created once and kept for the process, so only the first bare view pays for compiling the
    // QML.
    static QQmlComponent *component = nullptr;
    if (!component) {
        component = new QQmlComponent(g_view->engine());
        component->setData(R"(
import QtQuick
import QtWebEngine
WebEngineView {
    property bool done: false
    anchors.fill: parent
    onLoadingChanged: function(info) { if (info.status === WebEngineView.LoadSucceededStatus) done = true }
})",
                           QUrl());
    }
    // Passing the address as an initial property sets it during creation. "done" turns true on a
    // successful load alone, so a failed one shows up as a timeout. The parent item set next is
    // only the visual parent; callers delete the view themselves.
    auto *item = qobject_cast<QQuickItem *>(component->createWithInitialProperties({{QStringLiteral("url"), url}}));
    item->setParentItem(g_view->rootObject());
    return item;
}

BrowserScreenState *screenState()
{
    return qvariant_cast<BrowserScreenState *>(
        g_view->rootObject()->findChild<QObject *>(QStringLiteral("browserScreen"))->property("browserState"));
}

bool tabLoaded(const QString &url)
{
    // Matching the address stops a previous tab that has finished loading from passing for the new
    // one.
    const auto tab = BrowserTabManager::instance().currentTab();
    return tab && tab->url == url && !tab->isLoading && tab->progress == 100;
}

void closeAllTabs()
{
    bool done = false;
    // The coroutine reaches its captures through this lambda object after it suspends, so the
    // lambda needs a name and must outlive the wait.
    auto run = [&]() -> QCoro::Task<void> {
        co_await BrowserTabManager::instance().closeAll();
        done = true;
    };
    auto task = run();
    spinUntil([&] { return done; });
    QCoreApplication::processEvents();
}

void BM_OpenTabUntilLoaded(benchmark::State &state)
{
    BrowserScreenState *screen = screenState();
    double ours = 0;
    double bare = 0;
    int n = 0;
    for (auto _ : state) {
        const QString url = pageUrl(++n);
        QElapsedTimer t;
        t.start();
        screen->openInNewTab(url);
        if (!spinUntil([&] { return tabLoaded(url); }))
            state.SkipWithError("a tab did not load");
        ours += double(t.nsecsElapsed());
        // Closing the tab and the whole bare run stay out of the library's time; the ratio comes
        // from the separate sums.
        state.PauseTiming();
        closeAllTabs();
        // Done before the restart, so neither closing the old tab nor this call is charged to the
        // bare view.
        screen->openInNewTab(QStringLiteral("about:blank"));
        t.restart();
        QQuickItem *view = bareView(pageUrl(++n));
        if (!spinUntil([&] { return view->property("done").toBool(); }))
            state.SkipWithError("a bare view did not load");
        bare += double(t.nsecsElapsed());
        delete view;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = ours / bare;
}
BENCHMARK(BM_OpenTabUntilLoaded)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_EightLiveTabsMemory(benchmark::State &state)
{
    BrowserScreenState *screen = screenState();
    for (auto _ : state) {
        state.PauseTiming();
        closeAllTabs();
        spinUntil([] { return false; }, 2000); // let the closed pages' processes go
        // Resident memory of the process tree after the pause; the bare figure is the growth from
        // here.
        const qint64 before = test::treeRss();
        QList<QQuickItem *> views;
        for (int i = 0; i < BrowserScreenState::kMaxTabs; ++i) {
            // Numbers from 100 and 200 keep clear of pages 1 to 40, which the loading benchmark
            // uses over its 20 iterations.
            views.append(bareView(pageUrl(100 + i)));
            spinUntil([&] { return views.last()->property("done").toBool(); });
        }
        spinUntil([] { return false; }, 2000);
        const qint64 bare = test::treeRss() - before;
        qDeleteAll(views);
        spinUntil([] { return false; }, 2000);
        // A second baseline, so memory that stays in use after the bare views are deleted is not
        // charged to the tabs.
        const qint64 before2 = test::treeRss();
        state.ResumeTiming();
        for (int i = 0; i < BrowserScreenState::kMaxTabs; ++i) {
            const QString url = pageUrl(200 + i);
            screen->openInNewTab(url);
            spinUntil([&] { return tabLoaded(url); });
        }
        state.PauseTiming();
        spinUntil([] { return false; }, 2000);
        const qint64 ours = test::treeRss() - before2;
        // The floor of 1 avoids dividing by zero or by a negative growth. As an example, 460 MiB
        // over 400 MiB gives 1.15.
        state.counters["x_bare"] = double(ours) / double(std::max<qint64>(bare, 1));
        state.counters["tabs_MiB"] = double(ours) / (1024 * 1024);
        state.counters["bare_MiB"] = double(bare) / (1024 * 1024);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EightLiveTabsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The home directory is set first, so that what starts later finds the temporary one instead
    // of the user's.
    paths::setHome(home.path());
    runner::prepareWebEngine();
    QApplication app(argc, argv);
    platform::PlatformRegistry::instance()
        .registrarForPlugin(QStringLiteral("WebViewPlugin"))
        .registerChannel(std::make_unique<runner::QtWebViewSheets>(platform::names::kWebView));
    // History and bookmarks are written as in the app, so their cost is in the figures.
    platform::PlatformRegistry::instance()
        .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
        .registerChannel(std::make_unique<runner::JsonFilePreferences>(
            platform::names::kPreferences, QDir(home.path()).filePath(QStringLiteral("shared_preferences.json"))));
    test::PageServer server;
    g_server = &server;
    for (int i = 0; i < 400; ++i)
        server.addPage(QStringLiteral("/page%1").arg(i), kPage);
    QQuickView view;
    g_view = &view;
    addQmlImportDirs(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 800);
    QQmlComponent root(view.engine());
    root.setData(R"(
import QtQuick
import Pellmar
ThemeScope { width: 1000; height: 800; BrowserScreen { objectName: "browserScreen"; anchors.fill: parent } })",
                 QUrl(QStringLiteral("qrc:/pm_bench/Browser.qml")));
    auto *item = qobject_cast<QQuickItem *>(root.create());
    if (!item) {
        // A QML error leaves no root item, so the run ends here with the reason printed.
        qWarning("%s", qPrintable(root.errorString()));
        return 1;
    }
    // From here rootObject() returns this item, which bareView and screenState depend on.
    view.setContent(root.url(), nullptr, item);
    view.show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closing needs a running event loop, so it happens while the application, view and server
    // still exist.
    closeAllTabs();
    return 0;
}
