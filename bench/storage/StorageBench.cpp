// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud storage page: a /file/get_user_files reply of 10,000 files, as the envelope hands it
// over (text), read into the page's model: the reply's reader, the rows and the first page the
// list shows. Reports the time as a ratio to a bare pm::Json parse of the same reply
// ("x_bare"); the goal is 1.5 or less.
#include "core/Json.h"
#include "screens/storage/StorageState.h"
#include "services/api/StorageApi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

using namespace pm;

namespace {

// Uploads as an active account has them: names of every kind, a few images with thumbnails.
QByteArray userFilesReply(int rows)
{
    static const char *const endings[] = {".png", ".pdf", ".zip", ".mp4", ".txt", ".docx", ".jpg", ".flac"};
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        Json file{{"hash", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a" + std::to_string(i % 100)},
                  {"file_name", "项目资料 quarterly report " + std::to_string(i) + endings[i % 8]},
                  {"size", 1000 + i * 37},
                  {"ref_count", 1 + i % 3},
                  {"upload_time", 1'700'000'000 + i}};
        if (i % 8 == 0 || i % 8 == 6) {
            file["mime_type"] = i % 8 == 0 ? "image/png" : "image/jpeg";
            file["has_thumb"] = true;
            file["width"] = 1280;
            file["height"] = 720;
        }
        list.push_back(std::move(file));
    }
    return json::dump(list);
}

void BM_ReadUserFilesIntoThePage(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray bytes = userFilesReply(int(state.range(0)));
    const QString reply = QString::fromUtf8(bytes);
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        StorageState page{CloudStoragePorts{}};
        const auto start = Clock::now();
        page.takeReplies(api::readUserFiles(reply), Json{{"used", 1}, {"quota", 2}});
        benchmark::DoNotOptimize(page.fileCount());
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        {
            const std::optional<Json> value = json::parse(QByteArrayView(bytes));
            benchmark::DoNotOptimize(value);
        } // the tree goes inside the time, as the page's does
        bare += Clock::now() - bareStart;
        if (page.fileCount() != state.range(0))
            state.SkipWithError("rows lost");
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bare.count();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadUserFilesIntoThePage)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
