// SPDX-License-Identifier: GPL-3.0-or-later
// What the composer does on every keystroke and the server-file sheet on every search change:
// the mention check over a large group's members at the end of a long text, and the filter over
// a long upload list. Each should stay far below a frame (16 ms): under 1 ms for 2,000 members
// and under 5 ms for 10,000 files.
#include "screens/chat/ChatDetailState.h"
#include "screens/chat/composer/MentionAutocomplete.h"
#include "screens/chat/serverfiles/ServerFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QList<pm::MentionCandidate> members(int count)
{
    QList<pm::MentionCandidate> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << pm::MentionCandidate{QString::number(1000 + i), QStringLiteral("Member %1 Ålesund").arg(i),
                                    std::nullopt};
    return out;
}

void BM_MentionKeystroke(benchmark::State &state)
{
    pm::MentionAutocomplete mentions;
    mentions.setCandidates(members(static_cast<int>(state.range(0))));
    // A long message ending in a mention whose query matches few names.
    const QString text = QString(4000, u'x') + QStringLiteral(" @member 19");
    for (auto _ : state) {
        mentions.onTextChanged(text, int(text.size()), int(text.size()), int(text.size()), true);
        benchmark::DoNotOptimize(mentions.suggestions().size());
    }
}
BENCHMARK(BM_MentionKeystroke)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ServerFileSearch(benchmark::State &state)
{
    QList<QVariantMap> files;
    for (int i = 0; i < state.range(0); ++i)
        files << QVariantMap{{QStringLiteral("file_name"), QStringLiteral("Quarterly report %1.PDF").arg(i)},
                             {QStringLiteral("size"), 1536 * i},
                             {QStringLiteral("hash"), QString::number(i, 16)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(pm::filterServerFiles(files, QStringLiteral(" 99.pdf ")).size());
}
BENCHMARK(BM_ServerFileSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
