// SPDX-License-Identifier: GPL-3.0-or-later
// A message text as the markdown body renders it: cmark-gfm with the app's inline syntaxes, then
// the render model. Every placeholder has its chip, images are only http(s) or server paths, and
// no raw HTML of the input turns into markup.
#include "FuzzSupport.h"

#include "services/markdown/RenderModel.h"

using namespace pm;
using namespace pm::markdown;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    RenderOptions options;
    options.spoilersRevealed = size % 2 == 1;
    // Half the runs with every formula typeset (or rejected) and every code block highlighted.
    if (size % 4 >= 2) {
        options.formulas = [](const QString &tex, bool, bool) {
            return std::optional<FormulaImage>(
                FormulaImage{QStringLiteral("image://pmtex/1"), 10, 10, tex.size() % 3 == 0});
        };
        options.highlight = [](const QString &code, const QString &, bool) {
            return std::optional<QString>(code.toHtmlEscaped());
        };
    }
    const RenderModel model = buildRenderModel(text, options);
    for (const RenderBlock &b : model.blocks) {
        switch (b.kind) {
        case RenderBlock::Kind::text:
        case RenderBlock::Kind::table:
            if (b.html.count(QLatin1String("image://pmmdslot/")) != b.inlineSlots.size())
                fuzz::fail("an inline placeholder without its chip", b.html.toUtf8());
            if (b.html.contains(QLatin1String("<script"), Qt::CaseInsensitive)
                || b.html.contains(QLatin1String("<iframe"), Qt::CaseInsensitive))
                fuzz::fail("raw HTML became markup", b.html.toUtf8());
            break;
        case RenderBlock::Kind::image:
            if (!isAllowedImageSource(b.source))
                fuzz::fail("an image source the body must not load", b.source.toUtf8());
            break;
        case RenderBlock::Kind::formula:
            if (!b.source.startsWith(QLatin1String("$$")) || !b.source.endsWith(QLatin1String("$$")))
                fuzz::fail("a display formula without its delimiters", b.source.toUtf8());
            break;
        case RenderBlock::Kind::code:
            if (b.language.contains(u' '))
                fuzz::fail("a fence language with a blank", b.language.toUtf8());
            break;
        case RenderBlock::Kind::rule: break;
        }
    }
    return 0;
}
