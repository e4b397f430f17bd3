// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RenderModel.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace pm::markdown {

class ScriptThread;

/// Fences that name no language are highlighted with this grammar.
inline constexpr auto kDefaultCodeLanguage = "javascript";

/// highlight.js's HTML (class spans) turned into spans coloured by the a11y-dark or a11y-light
/// theme, which Qt's rich text draws.
[[nodiscard]] QString themedHighlight(const QString &hljsHtml, bool dark);

/// A formula's SVG from MathJax drawn at a font size: none when MathJax marked an error.
struct DrawnFormula {
    QImage image; // at twice the size for sharp drawing
    int width = 0;
    int height = 0;
};
[[nodiscard]] std::optional<DrawnFormula> drawFormulaSvg(const QString &svg, bool dark, int fontPx);

/// Code highlighting on a worker thread, cached per code, language and brightness. One per process.
class CodeHighlighter : public QObject {
    Q_OBJECT
public:
    static CodeHighlighter &shared();
    ~CodeHighlighter() override;
    /// The themed HTML when known; otherwise asks the worker and answers none (ready() follows).
    /// An unknown language, or a grammar that failed, answers an empty text: the code shows plain.
    std::optional<QString> lookup(const QString &code, const QString &language, bool dark);

signals:
    void ready();

private:
    CodeHighlighter();
    std::unique_ptr<ScriptThread> m_thread;
    QHash<QString, QString> m_cache;
    QSet<QString> m_pending;
};

/// TeX typesetting on a worker thread, cached per formula, style and colour. One per process; its
/// drawn formulas are served to the views as "image://pmtex/<id>".
class TexRenderer : public QObject {
    Q_OBJECT
public:
    static TexRenderer &shared();
    ~TexRenderer() override;
    std::optional<FormulaImage> lookup(const QString &tex, bool display, bool dark);
    [[nodiscard]] QImage image(const QString &id) const { return m_images.value(id); }

signals:
    void ready();

private:
    TexRenderer();
    std::unique_ptr<ScriptThread> m_thread;
    QHash<QString, FormulaImage> m_cache;
    QHash<QString, QImage> m_images;
    QSet<QString> m_pending;
    int m_next = 0;
};

/// The markdown body's lookups through the two shared engines.
[[nodiscard]] FormulaLookup sharedFormulaLookup();
[[nodiscard]] HighlightLookup sharedHighlightLookup();

} // namespace pm::markdown
