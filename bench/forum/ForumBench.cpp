// SPDX-License-Identifier: GPL-3.0-or-later
// A forum's post page: a reply of 100 rows read into posts, and each post's preview cut as its
// card shows it. Reports the time as a ratio to a bare pm::Json parse of the same reply
// ("x_bare"); the goal is 1.5 or less.
#include "core/Json.h"
#include "services/api/ForumsApi.h"
#include "views/forum/ForumPostCardState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

using namespace pm;

namespace {

// Posts as a busy forum has them: titles, a few paragraphs of mixed text, some attachments.
QByteArray pageReply(int rows)
{
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        std::string content;
        for (int p = 0; p < 1 + i % 4; ++p)
            content += "今天的构建已经通过了，请大家看一下新的发布说明。 The build passed; the release notes "
                       "are up and the new layout is ready for review.\n";
        Json files = Json::array();
        if (i % 3 == 0)
            files.push_back(Json{{"hash", "h" + std::to_string(i)}, {"file_name", "shot.png"}, {"size", 1234}});
        list.push_back(Json::array(
            {7, 10'000 - i, "Design notes " + std::to_string(i), 1000 + i % 17, content, 1'700'000'000 + i, files}));
    }
    const Json page{{"post_rows", list}, {"pinned_pid", 9'990}, {"has_more", true}, {"next_before_pid", 9'900}};
    return json::dump(page);
}

void BM_ReadPageAndCutPreviews(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray reply = pageReply(int(state.range(0)));
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const ForumPostPage page = api::readPostPage(reply, 7);
        QStringList previews;
        previews.reserve(page.posts.size());
        for (const ForumPost &post : page.posts)
            previews.append(forumContentPreview(post.content));
        benchmark::DoNotOptimize(previews);
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        {
            const std::optional<Json> value = json::parse(QByteArrayView(reply));
            benchmark::DoNotOptimize(value);
        } // the tree goes inside the time, as the page's does
        bare += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bare.count();
    state.counters["bytes"] = static_cast<double>(reply.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPageAndCutPreviews)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
