// SPDX-License-Identifier: GPL-3.0-or-later
// The server file page with 100,000 files. Reading: the reply's reader and the summary over every
// entry, as a ratio to a bare pm::Json parse of the same reply ("x_bare"; goal 1.5 or less).
// Filtering by owner: the page's filter as a ratio to a bare scan of the same entries comparing
// their owner ("x_scan"; goal 1.2 or less).
#include "core/Json.h"
#include "screens/admin/files/ServerFilesState.h"
#include "services/admin/AdminAccountsApi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <numeric>

using namespace pm;

namespace {

using Clock = std::chrono::steady_clock;

// Measures reading and filtering a large server file list against a bare pass over the same data.
// Both benchmarks take their input from allFilesReply, built before the loop so that its cost
// stays out of the figures. Within each iteration the page's own work runs first, then the bare
// work with the library's timer paused. Separate steady-clock sums for the two give the ratio
// counter, and a count check reports an error if entries went missing.
QByteArray allFilesReply(int rows)
{
    static const char *const endings[] = {".png", ".pdf", ".zip", ".mp4", ".txt", ".docx", ".jpg", ".flac"};
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        // 7919 shares no factor with 2,000, so the owners run through all of 10,001 to 12,000
        // before repeating: row 0 gets 10,001, row 1 gets 11,920. With 100,000 rows each owner has
        // 50 files, and the product peaks at 791,892,081, within int.
        const int owner = 10'001 + (i * 7919) % 2'000;
        list.push_back(Json{{"hash", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f" + std::to_string(i)},
                            {"file_name", "项目资料 quarterly report " + std::to_string(i) + endings[i % 8]},
                            {"uid", owner},
                            {"username", "user" + std::to_string(owner)},
                            {"size", 1000 + i * 37},
                            {"ref_count", 1 + i % 3},
                            {"upload_user_count", 1 + i % 2}});
    }
    return json::dump(list);
}

void BM_ReadAndSummariseServerFiles(benchmark::State &state)
{
    const QByteArray bytes = allFilesReply(int(state.range(0)));
    const QString reply = QString::fromUtf8(bytes);
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            std::optional<std::vector<api::ServerFileEntry>> files = api::readServerFiles(reply);
            std::vector<qsizetype> all(files->size());
            // The summary takes positions into the list, so 0 to n-1 makes it cover every entry.
            std::iota(all.begin(), all.end(), qsizetype(0));
            const api::ServerFileSummary s = api::summarizeServerFiles(*files, all);
            benchmark::DoNotOptimize(s);
            if (s.files != state.range(0))
                state.SkipWithError("entries lost");
        } // the entries go inside the time, as the bare tree does
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        {
            // The inner block destroys the parsed tree before the clock is read, so freeing it
            // counts here too.
            const std::optional<Json> value = json::parse(reply);
            benchmark::DoNotOptimize(value);
        }
        bare += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    // Both sums cover the same iterations, so their quotient needs no division by the count: 300
    // ms over 200 ms gives 1.5.
    state.counters["x_bare"] = timed.count() / bare.count();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAndSummariseServerFiles)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FilterServerFilesByOwner(benchmark::State &state)
{
    const std::optional<std::vector<api::ServerFileEntry>> files = api::readServerFiles(
        QString::fromUtf8(allFilesReply(int(state.range(0)))));
    // This is 11,235, inside the generated range, so at 100,000 rows the filter has 50 matches
    // spread over the list.
    const qint64 owner = 10'001 + 1'234;
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::vector<qsizetype> shown = filesOfOwner(*files, owner);
        benchmark::DoNotOptimize(shown.data());
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        qsizetype matches = 0;
        // The scan counts matches without storing them, so the ratio also carries the filter's
        // cost of building its result.
        for (const api::ServerFileEntry &e : *files)
            matches += e.uid == owner ? 1 : 0;
        benchmark::DoNotOptimize(matches);
        bare += Clock::now() - bareStart;
        // Compares counts, not positions: a filter that returned the right number of wrong entries
        // would pass.
        if (matches != qsizetype(shown.size()))
            state.SkipWithError("the filter lost entries");
        state.ResumeTiming();
    }
    state.counters["x_scan"] = timed.count() / bare.count();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterServerFilesByOwner)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Initialize takes the benchmark flags out of argc and argv, so it must run before the
    // benchmarks for a filter on the command line to apply.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
