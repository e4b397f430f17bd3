// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pm::markdown {

/// The monospace families of all code, in order; the generic "monospace" last.
[[nodiscard]] const QStringList &monospaceFamilies();
/// The monospace font at a pixel size: the families above, else the platform's fixed-pitch font.
[[nodiscard]] QFont monospaceFont(int pixelSize = 14);

/// Deeper nesting than this renders as plain text.
inline constexpr int kMaxNesting = 64;

/// What the rendered blocks take from the theme.
struct RenderStyle {
    bool dark = false;
    QColor text;
    QColor link;
    QColor highlight; // background of ==…==
    QColor codeText;
    QColor codeBackground;
    QColor tableBorder;
    QColor quoteText;
    int bodyPx = 14;
    int headingPx[3] = {28, 24, 22};
    QString language; // the label language of the spoiler chips
    bool operator==(const RenderStyle &) const = default;
};

/// A typeset formula as the view draws it.
struct FormulaImage {
    QString url; // image source of the drawn formula
    int width = 0;
    int height = 0;
    bool failed = false; // the renderer rejected it: show the source in red
};
/// None while the formula is still being typeset.
using FormulaLookup = std::function<std::optional<FormulaImage>(const QString &tex, bool display, bool dark)>;
/// The highlighted HTML of a code block; none while it is being worked out or when it failed.
using HighlightLookup = std::function<std::optional<QString>(const QString &code, const QString &language, bool dark)>;

/// A view that sits in a text line over a placeholder of its size.
struct InlineSlot {
    enum class Kind { mention, spoiler };
    Kind kind = Kind::mention;
    QString text; // the username of a mention, the inner text of a spoiler
    int width = 0;
    int height = 0;
    bool operator==(const InlineSlot &) const = default;
};

struct RenderBlock {
    enum class Kind { text, table, code, image, formula, rule };
    Kind kind = Kind::text;
    QString html;                  // text and table: rich text for the text item
    QList<InlineSlot> inlineSlots; // text and table: views over the placeholders, in document order
    QString code;                  // code: the code text
    QString language;              // code: the fence's language (first word of the info string)
    QString highlighted;           // code: highlighted HTML, empty while none is known
    QString source;                // image: its address; formula: the whole match
    FormulaImage formula;          // formula: the drawn display formula
    bool operator==(const RenderBlock &) const = default;
};

struct RenderModel {
    QList<RenderBlock> blocks;
    bool pendingFormulas = false;  // some formula is still being typeset
    bool pendingHighlight = false; // some code block is still being highlighted
};

struct RenderOptions {
    RenderStyle style;
    bool spoilersRevealed = false;
    FormulaLookup formulas;
    HighlightLookup highlight;
};

/// Image sources the body may load: http(s) addresses and paths on the server (no scheme, no host).
[[nodiscard]] bool isAllowedImageSource(const QString &source);

/// Parses the markdown with the app's syntaxes and builds the blocks the body lays out.
[[nodiscard]] RenderModel buildRenderModel(const QString &text, const RenderOptions &options);

/// The placeholder source of an inline slot (an image of that size in the text line).
[[nodiscard]] QString slotSource(int index, int width, int height);

/// Chip sizes measured with the fonts the chips draw with.
[[nodiscard]] InlineSlot mentionSlot(const QString &username);
[[nodiscard]] InlineSlot spoilerSlot(const QString &inner, bool revealed, const QString &hiddenLabel);

/// The hidden-spoiler label in a language.
[[nodiscard]] QString hiddenSpoilerLabel(const QString &language);

} // namespace pm::markdown
