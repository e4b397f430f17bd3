// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/info/BoundedWorkers.h"

#include "TestApp.h"
#include "core/Clock.h"

#include <vector>

using namespace pm;

namespace {
class BoundedWorkersTest : public test::AppTest {};
} // namespace

// Jobs of uneven length: never more than the limit waiting, every index run exactly once.
TEST_F(BoundedWorkersTest, NeverMoreThanTheLimitInFlightAndEachIndexOnce)
{
    struct Case {
        qsizetype count;
        int limit;
    };
    for (const Case c : {Case{150, 6}, Case{4, 6}, Case{0, 6}, Case{7, 1}}) {
        int inFlight = 0;
        int peak = 0;
        std::vector<int> runs(static_cast<size_t>(c.count), 0);
        bool done = false;
        auto body = [&]() -> QCoro::Task<void> {
            co_await info::runWithLimit(c.count, c.limit, [&](qsizetype i) -> QCoro::Task<void> {
                ++runs[static_cast<size_t>(i)];
                peak = std::max(peak, ++inFlight);
                co_await sleepFor(10 + (i % 7) * 13);
                --inFlight;
            });
            done = true;
        };
        auto all = body(); // the named closure outlives the coroutine that refers to it
        for (int step = 0; step < 10'000 && !done; ++step)
            advance(10);
        EXPECT_TRUE(done) << c.count;
        EXPECT_EQ(peak, std::min<int>(c.limit, static_cast<int>(c.count))) << c.count;
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](int n) { return n == 1; })) << c.count;
    }
}
