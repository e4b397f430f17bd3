// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedWorkers.h"

#include <memory>
#include <vector>

namespace pm::info {

namespace {

struct Shared {
    qsizetype next = 0;
    qsizetype count = 0;
    std::function<QCoro::Task<void>(qsizetype)> job;
};

QCoro::Task<void> worker(std::shared_ptr<Shared> shared)
{
    while (shared->next < shared->count) {
        const qsizetype index = shared->next++;
        co_await shared->job(index);
    }
}

} // namespace

QCoro::Task<void> runWithLimit(qsizetype count, int limit, std::function<QCoro::Task<void>(qsizetype)> job)
{
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->job = std::move(job);
    const qsizetype workers = std::min<qsizetype>(limit, count);
    std::vector<QCoro::Task<void>> running;
    running.reserve(static_cast<size_t>(std::max<qsizetype>(workers, 0)));
    for (qsizetype i = 0; i < workers; ++i)
        running.push_back(worker(shared)); // tasks start at once
    for (auto &task : running)
        co_await task;
}

} // namespace pm::info
