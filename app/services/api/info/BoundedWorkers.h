// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace pm::info {

/// Runs job(0) … job(count − 1) with at most `limit` of them waiting at any time: min(limit,
/// count) workers share one cursor and each takes the next index when its last job is done.
/// Completes when every job has.
QCoro::Task<void> runWithLimit(qsizetype count, int limit, std::function<QCoro::Task<void>(qsizetype)> job);

} // namespace pm::info
