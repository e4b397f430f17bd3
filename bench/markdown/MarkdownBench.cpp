// SPDX-License-Identifier: GPL-3.0-or-later
// The markdown body's parse and render-model build for 10,000 realistic messages (fixed seed)
// against bare cmark-gfm parsing plus its HTML renderer on the same texts in the same run: the
// model should cost at most 1.5 times as much ("ratio" of BM_ModelAgainstBareCmark). Formulas
// and highlighting are reported apart: the first call (engine load included) and a cache hit.
#include "ChatTexts.h"
#include "services/markdown/MarkdownEngines.h"
#include "services/markdown/RenderModel.h"
#include "services/markdown/ScriptEngine.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstring>

namespace {

using namespace pm::markdown;

// Runs each benchmark over one generated message set or one small engine input, so the figures can
// be compared. messages() builds the set once and utf8Messages() keeps a UTF-8 copy; bareCmark()
// and renderModels() each walk all of it, so one iteration covers 10,000 messages. The formula and
// highlighting benchmarks either call a ScriptFunction directly, which measures the script's work,
// or fill a shared cache through awaitAnswer() and then time repeated lookups. main() sets up Qt
// before any benchmark runs, because fonts, drawing and event loops depend on it.
const QStringList &messages()
{
    static const QStringList texts = [] {
        pm::bench::TextMaker maker(42);
        // This generator picks only the decoration, apart from the one that makes the texts. Both
        // have fixed seeds, so each run gets the same messages.
        QRandomGenerator rng(42);
        QStringList out;
        for (int i = 0; i < 10'000; ++i) {
            QString t = maker.next();
            // The draw is 0 to 11 and only 0 to 7 decorate, so about a third of the messages (4 in
            // 12) stay plain.
            switch (rng.bounded(12)) {
            case 0: t = QStringLiteral("@alice ") + t + QStringLiteral(", thanks"); break;
            case 1: t = QStringLiteral("**") + t + QStringLiteral("** see https://example.test/a"); break;
            case 2: t += QStringLiteral("\n\n```cpp\nint main() { return 0; }\n```"); break;
            case 3: t = QStringLiteral("- ") + t + QStringLiteral("\n- [x] done\n- `code` item"); break;
            case 4: t += QStringLiteral(" ==important== and =!spoiler!="); break;
            case 5: t += QStringLiteral(" costs $x^2$"); break;
            case 6: t = QStringLiteral("> ") + t + QStringLiteral("\n\n[link](https://example.test)"); break;
            case 7: t += QStringLiteral("\n\n| a | b |\n|---|---|\n| 1 | 2 |"); break;
            default: break;
            }
            out << t;
        }
        return out;
    }();
    return texts;
}

// The conversion is paid once and not in each cmark pass. The order matches messages(), so both
// sides handle the same texts.
const QList<QByteArray> &utf8Messages()
{
    static const QList<QByteArray> out = [] {
        QList<QByteArray> bytes;
        for (const QString &t : messages())
            bytes << t.toUtf8();
        return bytes;
    }();
    return out;
}

void bareCmark()
{
    // Registration has to come before the lookups below, which find an extension by name only once
    // it is registered. The static array then keeps the found pointers for later calls.
    cmark_gfm_core_extensions_ensure_registered();
    static cmark_syntax_extension *exts[] = {
        cmark_find_syntax_extension("table"), cmark_find_syntax_extension("strikethrough"),
        cmark_find_syntax_extension("autolink"), cmark_find_syntax_extension("tasklist")};
    for (const QByteArray &text : utf8Messages()) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_VALIDATE_UTF8);
        for (cmark_syntax_extension *e : exts)
            cmark_parser_attach_syntax_extension(parser, e);
        cmark_parser_feed(parser, text.constData(), size_t(text.size()));
        cmark_node *doc = cmark_parser_finish(parser);
        // The renderer needs the parser's extension list to write nodes such as tables. The parser
        // owns that list, so it is freed only after rendering.
        char *html = cmark_render_html(doc, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
        // Reading the whole string and keeping its length stops the compiler from dropping the
        // work.
        benchmark::DoNotOptimize(std::strlen(html));
        cmark_get_default_mem_allocator()->free(html);
        // Finishing the parser hands the tree to the caller, so freeing the parser alone would
        // leak it.
        cmark_node_free(doc);
        cmark_parser_free(parser);
    }
}

RenderOptions modelOptions()
{
    RenderOptions o;
    o.style.text = Qt::black;
    o.style.link = Qt::blue;
    // The engines' answers as cache hits: the model's own cost only.
    o.formulas = [](const QString &, bool, bool) {
        // The same image answers each formula, whatever its source, so typesetting adds nothing to
        // the model's time.
        return std::optional<FormulaImage>(FormulaImage{QStringLiteral("image://pmtex/1"), 20, 12, false});
    };
    // The code comes back unchanged as its own highlighted form, so no script runs.
    o.highlight = [](const QString &code, const QString &, bool) { return std::optional<QString>(code); };
    return o;
}

void renderModels(const RenderOptions &o)
{
    for (const QString &text : messages())
        benchmark::DoNotOptimize(buildRenderModel(text, o).blocks.size());
}

void BM_BareCmarkParseAndHtml(benchmark::State &state)
{
    for (auto _ : state)
        bareCmark();
    // Counts messages, not passes: 3 iterations report 30,000 items, and the rate reads as
    // messages per second.
    state.SetItemsProcessed(state.iterations() * messages().size());
}
BENCHMARK(BM_BareCmarkParseAndHtml)->Unit(benchmark::kMillisecond);

void BM_RenderModel(benchmark::State &state)
{
    const RenderOptions o = modelOptions();
    for (auto _ : state)
        renderModels(o);
    state.SetItemsProcessed(state.iterations() * messages().size());
}
BENCHMARK(BM_RenderModel)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the ratio compares like with like.
void BM_ModelAgainstBareCmark(benchmark::State &state)
{
    const RenderOptions o = modelOptions();
    // The benchmark's own clock covers both halves together, so each half is summed here with a
    // separate timer.
    qint64 bare = 0;
    qint64 model = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bareCmark();
        bare += t.nsecsElapsed();
        t.restart();
        renderModels(o);
        model += t.nsecsElapsed();
    }
    // Taken from the sums over all iterations, not as a mean of ratios: 500 ms bare and 600 ms for
    // the model give 1.2, within the goal. The goal is only printed beside it and does not fail
    // the run.
    state.counters["ratio"] = bare > 0 ? double(model) / double(bare) : 0;
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_ModelAgainstBareCmark)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TexFirstCall(benchmark::State &state)
{
    for (auto _ : state) {
        // Constructed inside the loop so that each iteration pays for a new engine; outside it,
        // only the first would.
        ScriptFunction tex(QStringLiteral(":/Pellmar/markdown/mathjax.js"), QStringLiteral("pmTexToSvg"));
        benchmark::DoNotOptimize(tex.call({QStringLiteral("\\frac{a}{b}"), false}));
    }
}
BENCHMARK(BM_TexFirstCall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TexTypesetAndDraw(benchmark::State &state)
{
    ScriptFunction tex(QStringLiteral(":/Pellmar/markdown/mathjax.js"), QStringLiteral("pmTexToSvg"));
    (void)tex.call({QStringLiteral("x"), false});
    // The counter makes each formula new (a_0, a_1, a_2 and so on), so no iteration repeats an
    // earlier input. The call before the loop keeps the first-call cost out of the timing.
    int i = 0;
    for (auto _ : state) {
        const QString svg = tex.call({QStringLiteral("\\frac{a_%1}{b}").arg(i++), false}).toString();
        benchmark::DoNotOptimize(drawFormulaSvg(svg, false, 16));
    }
}
BENCHMARK(BM_TexTypesetAndDraw)->Unit(benchmark::kMillisecond);

// Repeats the lookup, handling pending events between tries so that an answer delivered through
// the event loop can arrive. There is no time limit, so the lookup must give a value sooner or
// later.
template <typename Lookup>
void awaitAnswer(Lookup lookup)
{
    QEventLoop loop;
    while (!lookup())
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_TexCacheHit(benchmark::State &state)
{
    TexRenderer &tex = TexRenderer::shared();
    // Fills the cache with exactly the arguments timed below; a different formula or flag would
    // ask for another answer.
    awaitAnswer([&] { return tex.lookup(QStringLiteral("\\sqrt{2}"), false, false).has_value(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(tex.lookup(QStringLiteral("\\sqrt{2}"), false, false));
}
BENCHMARK(BM_TexCacheHit)->Unit(benchmark::kMicrosecond);

// Shared by the three highlighting benchmarks so that their times refer to the same code.
const QString kCode = QStringLiteral("#include <cstdio>\nint main() {\n    for (int i = 0; i < 10; ++i)\n"
                                     "        std::printf(\"%d\\n\", i); // count\n    return 0;\n}");

void BM_HighlightFirstCall(benchmark::State &state)
{
    for (auto _ : state) {
        ScriptFunction hl(QStringLiteral(":/Pellmar/markdown/highlight.js"), QStringLiteral("pmHighlight"));
        benchmark::DoNotOptimize(hl.call({kCode, QStringLiteral("cpp")}));
    }
}
BENCHMARK(BM_HighlightFirstCall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HighlightSnippet(benchmark::State &state)
{
    ScriptFunction hl(QStringLiteral(":/Pellmar/markdown/highlight.js"), QStringLiteral("pmHighlight"));
    (void)hl.call({kCode, QStringLiteral("cpp")});
    // Times both steps, the script call and the theming of its result.
    for (auto _ : state)
        benchmark::DoNotOptimize(themedHighlight(hl.call({kCode, QStringLiteral("cpp")}).toString(), true));
}
BENCHMARK(BM_HighlightSnippet)->Unit(benchmark::kMillisecond);

void BM_HighlightCacheHit(benchmark::State &state)
{
    CodeHighlighter &hl = CodeHighlighter::shared();
    // Waits until this code, language and flag have an answer, so the loop below meets only hits.
    awaitAnswer([&] { return hl.lookup(kCode, QStringLiteral("cpp"), true).has_value(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(hl.lookup(kCode, QStringLiteral("cpp"), true));
}
BENCHMARK(BM_HighlightCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace

// The environment variables are set before QGuiApplication is constructed, since it reads the
// platform then. A platform already chosen by the caller is kept.
int main(int argc, char **argv)
{
    // Chips are measured with the fonts they draw with.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_LOGGING_RULES", "qt.qml.compiler=false"); // the bundles trip the compiler's hints
    // Qt is shown only the program name, which leaves the benchmark flags in argv for
    // benchmark::Initialize.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
