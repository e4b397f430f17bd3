// SPDX-License-Identifier: GPL-3.0-or-later
// One autosave of the post editor while the preferences hold three accounts' notification caches
// of 300 entries and 50 forum drafts, against a bare in-memory update of the same JSON map.
// Goal: the autosave's UI-thread time within 3x of the bare update (x_bare <= 3; the file is written by
// the store's own thread).
#include "core/Clock.h"
#include "core/Json.h"
#include "core/Paths.h"
#include "models/ServerNotification.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "screens/forum/editor/ForumPostEditorState.h"
#include "services/api/NotificationLocalStore.h"
#include "services/settings/DraftStore.h"
#include "services/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace pm;

namespace {

const QString kBase = QStringLiteral("https://chat.example");

// Ids start at account * 1000 and run for 300 entries, so the accounts' ranges stay apart: account
// 1 has 1000 to 1299, account 2 has 2000 to 2299.
QList<ServerNotification> cacheEntries(int account)
{
    QList<ServerNotification> out;
    for (int i = 0; i < 300; ++i) {
        ServerNotification n;
        n.id = account * 1000 + i;
        n.timeStamp = 1'700'000'000.0 + i;
        n.event = QStringLiteral("forum.post.mentioned");
        n.content = QStringLiteral("@you what do you think about the new layout? 你觉得新的布局怎么样？ #%1").arg(i);
        n.sender = QStringLiteral("U%1").arg(1000 + i % 23);
        out.append(n);
    }
    return out;
}

// Blocks until the task has finished, while a local event loop keeps running; the task's result is
// dropped. The inner coroutine holds references to the locals done and loop, which stay valid
// because this function does not return before the flag is set.
template <typename T>
void wait(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    [](QCoro::Task<T> t, bool &flag, QEventLoop &l) -> QCoro::Task<void> {
        co_await std::move(t);
        flag = true;
        l.quit();
    }(std::move(task), done, loop);
    // A task that finishes without suspending has already called quit() on a loop not yet running,
    // which has no effect; entering exec() then would never return.
    if (!done)
        loop.exec();
}

struct Fixture {
    QTemporaryDir home;
    FakeClock clock;
    // Not owned: the channel goes to the registrar, and this pointer is taken before the move.
    platform::PreferencesChannel *prefs = nullptr;

    Fixture()
    {
        paths::setHome(home.path());
        Clock::setCurrent(&clock);
        clock.setNowMs(1'800'000'000'000);
        auto channel = std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences);
        prefs = channel.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::move(channel));
        wait(SettingsStore::instance().ensureLoaded());
        // The caches go straight into the channel under their own keys, one per account, so the
        // autosave runs against preferences of a realistic size.
        for (int account = 1; account <= 3; ++account)
            prefs->setValue(NotificationLocalStore::cacheKey(kBase, account),
                            NotificationLocalStore::cacheText(cacheEntries(account)));
        DraftStore::instance().attach(SessionContext{kBase, 1, {}});
        // Scope ids 100 to 149, so none of these drafts is the one for forum 7 that the benchmark
        // edits.
        for (int d = 0; d < 50; ++d) {
            wait(DraftStore::instance().saveDraft(
                DraftStore::kForumPostScope, QString::number(100 + d),
                QJsonObject{{"title", QStringLiteral("Draft %1").arg(d)},
                            {"content", QString(400, u'x')},
                            {"attachments", QJsonArray{QJsonObject{{"hash", "h"}, {"file_name", "a.png"}}}}}));
        }
    }
    // Runs before the members are destroyed, so the current clock never points at a dead
    // FakeClock.
    ~Fixture() { Clock::setCurrent(nullptr); }
};

// The UI thread's own CPU time: on a shared machine one preemption inside a 10 us step would
// outweigh the 200 steps it is summed over; the medians of wall time stand beside it.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Takes a copy because nth_element reorders it. The list must not be empty; with an even count the
// upper middle value is returned, so 200 samples give the 101st smallest.
double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_EditorAutosave(benchmark::State &state)
{
    using SteadyClock = std::chrono::steady_clock;
    // Declared before the editor and so destroyed after it: the fake clock is still current while
    // the editor is torn down.
    Fixture fixture;
    QFile file(fixture.prefs->filePath());
    file.open(QIODevice::ReadOnly);
    // The bare map starts from the preferences file's content as read here; text that does not
    // parse gives an empty object.
    Json bareMap = json::parse(QByteArrayView(file.readAll())).value_or(Json::object());
    const std::optional<QString> draftKey = DraftStore::instance().keyFor(
        QStringLiteral("draft"), DraftStore::kForumPostScope, QStringLiteral("7"));
    ForumPostEditorState editor;
    editor.setArgs({{QStringLiteral("forumId"), QStringLiteral("7")}});
    double timedCpu = 0;
    double bareCpu = 0;
    std::vector<double> timedWall;
    std::vector<double> bareWall;
    qint64 round = 0;
    for (auto _ : state) {
        // The counter makes each round's text differ from the last, and ends as the number of
        // rounds that autosave_us divides by.
        const QString text = QStringLiteral("a post being written, keystroke %1").arg(++round);
        editor.setContent(text);
        const double cpuStart = threadSeconds();
        const auto start = SteadyClock::now();
        // Moving the fake clock by the draft delay replaces a real wait, so the measured span
        // holds the save's work and no idle time.
        fixture.clock.advance(ForumPostEditorState::kDraftDelayMs); // the autosave fires here
        timedWall.push_back(std::chrono::duration<double>(SteadyClock::now() - start).count());
        timedCpu += threadSeconds() - cpuStart;
        // Keeps the bare update out of the time the library reports; the counters rely on their
        // own readings instead.
        state.PauseTiming();
        const double bareCpuStart = threadSeconds();
        const auto bareStart = SteadyClock::now();
        bareMap[draftKey->toStdString()] =
            json::dumpString(Json{{"title", ""}, {"content", text.toStdString()}}).toStdString();
        // Drops the key's first 14 characters and puts the rest behind the meta prefix, so each
        // round writes two entries: the draft and its counter.
        bareMap["pellmar_draftmeta_" + draftKey->mid(14).toStdString()] = round;
        benchmark::DoNotOptimize(bareMap);
        bareWall.push_back(std::chrono::duration<double>(SteadyClock::now() - bareStart).count());
        bareCpu += threadSeconds() - bareCpuStart;
        state.ResumeTiming();
    }
    fixture.prefs->flush();
    // Both sums cover the same rounds, so they divide directly without averaging.
    state.counters["x_bare"] = timedCpu / bareCpu;
    state.counters["x_bare_wall_median"] = median(timedWall) / median(bareWall);
    // Seconds per round turned into microseconds: 0.002 s over 200 rounds is 10.
    state.counters["autosave_us"] = timedCpu / double(round) * 1e6;
    state.counters["file_bytes"] = double(QFile(fixture.prefs->filePath()).size());
}
// The fixed iteration count keeps the library from choosing its own, and gives both medians 200
// samples.
BENCHMARK(BM_EditorAutosave)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the fixture's waits run an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
