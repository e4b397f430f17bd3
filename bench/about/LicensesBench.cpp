// SPDX-License-Identifier: GPL-3.0-or-later
// The licences page's search, which runs on every keystroke without a pause, over the build's
// whole generated list, against a bare lower-cased substring scan of the same texts:
//   licenses_bench [--keystrokes=20000]
// Goals: a keystroke (filter and list update) within one 60 Hz frame (16 ms) at the 95th
// percentile, and at most 4x the bare scan on average.
#include "BenchStats.h"
#include "screens/settings/about/DependencyRecords.h"
#include "screens/settings/about/LicensesState.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace pm;

namespace {

void report(const char *name, double value, double goal)
{
    std::printf("%-44s %8.3f  (goal <= %.2f: %s)\n", name, value, goal, value <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 keystrokes = bench::option(app.arguments(), QStringLiteral("keystrokes"), 20'000);
    const QList<about::DependencyRecord> &records = about::dependencyRecords();
    if (records.isEmpty()) {
        std::printf("no licence list in this build\n");
        return 1;
    }
    // What a user types: growing prefixes of package names and words of descriptions.
    QStringList queries;
    for (const about::DependencyRecord &r : records)
        for (const QString &source : {r.name, r.description.section(u' ', 0, 1)})
            for (qsizetype n = 1; n <= std::min<qsizetype>(source.size(), 8); ++n)
                queries.append(source.left(n));

    LicensesState state;
    std::vector<double> keystroke;
    keystroke.reserve(std::size_t(keystrokes));
    QElapsedTimer timer;
    double pageTotal = 0;
    for (qint64 i = 0; i < keystrokes; ++i) {
        timer.start();
        state.setQuery(queries.at(qsizetype(i) % queries.size()));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        keystroke.push_back(ms);
        pageTotal += ms;
    }
    double bareTotal = 0;
    qint64 matches = 0;
    for (qint64 i = 0; i < keystrokes; ++i) {
        timer.start();
        const QString q = queries.at(qsizetype(i) % queries.size()).toLower();
        for (const about::DependencyRecord &r : records)
            matches += (r.name.toLower().contains(q) || r.description.toLower().contains(q)) ? 1 : 0;
        bareTotal += double(timer.nsecsElapsed()) / 1e6;
    }
    const bench::Stats keystrokeStats = bench::stats(keystroke);
    std::printf("%lld records, %lld keystrokes, %lld bare matches\n", static_cast<long long>(records.size()),
                static_cast<long long>(keystrokes), static_cast<long long>(matches));
    report("keystroke p95 (ms)", keystrokeStats.p95, 16.0);
    report("keystroke mean / bare scan mean", pageTotal / std::max(bareTotal, 1e-9), 4.0);
    return 0;
}
