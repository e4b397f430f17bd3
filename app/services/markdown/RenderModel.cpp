// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderModel.h"

#include "MarkdownParser.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>

namespace pm::markdown {

// Turns markdown text into a list of render blocks: rich-text HTML for running text and tables,
// and separate blocks for code, rules, images and display formulas. buildRenderModel() parses the
// text and lets Builder walk the tree once. Output gathers in a current target; a block of its own
// first flushes the gathered text, which keeps the document's order. Mentions and spoilers become
// images of a measured size whose index points into the same block's slot list. Highlights and
// formulas come from lookups that may not have an answer yet; the model is then flagged as
// pending.
const QStringList &monospaceFamilies()
{
    static const QStringList families = {
        QStringLiteral("Fira Code"),        QStringLiteral("Menlo"),           QStringLiteral("Monaco"),
        QStringLiteral("Courier New"),      QStringLiteral("Courier"),         QStringLiteral("Ubuntu Mono"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
        QStringLiteral("Droid Sans Mono"),  QStringLiteral("Source Code Pro"), QStringLiteral("Consolas"),
        QStringLiteral("JetBrains Mono"),   QStringLiteral("monospace")};
    return families;
}

QFont monospaceFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QStringList families = monospaceFamilies();
    // The generic name last: what the platform calls its fixed-pitch font.
    families.append(font.family());
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

bool isAllowedImageSource(const QString &source)
{
    // An http or https address needs a host, and a path such as "/a.png" passes without one. A
    // "data:" source fails at the last test because its scheme is not empty.
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid() || source.trimmed().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A path on the server: no scheme, no host ("//host/x" would leave the server).
    return scheme.isEmpty() && url.host().isEmpty() && !source.startsWith(QLatin1String("//"));
}

QString slotSource(int index, int width, int height)
{
    // The index counts within one block's slot list, so the same address can occur in several
    // blocks.
    return QStringLiteral("image://pmmdslot/%1/%2/%3").arg(index).arg(width).arg(height);
}

QString hiddenSpoilerLabel(const QString &language)
{
    if (language == QLatin1String("zh"))
        return QStringLiteral("已隐藏");
    if (language == QLatin1String("och"))
        return QStringLiteral("已藏");
    return QStringLiteral("Hidden");
}

namespace {

constexpr int kChipHeight = 22;

int textWidth(const QString &text, int weight)
{
    // Without a GUI application (a command-line tool) there are no fonts to measure with.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return int(text.size()) * 8;
    // One measure per weight and thread: building a font for every chip would cost more than the parse.
    thread_local const QFontMetrics bold = [] {
        QFont font;
        font.setPixelSize(14);
        font.setWeight(QFont::Bold);
        return QFontMetrics(font);
    }();
    thread_local const QFontMetrics normal = [] {
        QFont font;
        font.setPixelSize(14);
        return QFontMetrics(font);
    }();
    return (weight >= 600 ? bold : normal).horizontalAdvance(text);
}

} // namespace

// The name comes without its "@", which is added for measuring. With the 8 px per character used
// where there are no fonts, "ann" takes 38 + 4 * 8 = 70 px. A change to the chip's layout has to
// be repeated in this sum.
InlineSlot mentionSlot(const QString &username)
{
    // Margin 2, padding 2, the 18 px avatar, 6, the bold name, padding 8, margin 2.
    const int width = 2 + 2 + 18 + 6 + textWidth(QStringLiteral("@") + username, 700) + 8 + 2;
    return {InlineSlot::Kind::mention, username, width, kChipHeight};
}

// The slot carries the inner text even while hidden, but is measured by the label shown, so its
// width tells nothing about the content. Revealing changes the width, so the model must be built
// again with spoilersRevealed set. "Hidden" at 8 px per character takes 38 + 48 = 86 px.
InlineSlot spoilerSlot(const QString &inner, bool revealed, const QString &hiddenLabel)
{
    const QString shown = revealed ? inner : hiddenLabel;
    const int width = 2 + 6 + 18 + 4 + textWidth(shown, 400) + 6 + 2;
    return {InlineSlot::Kind::spoiler, inner, width, kChipHeight};
}

namespace {

// HexArgb puts alpha first, half of the Qt notation "#aarrggbb" that a browser would read with
// alpha last. An unset colour inherits the surrounding one.
QString colorCss(const QColor &c) { return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("inherit"); }

// Text from the document must pass through here or toHtmlEscaped() before it joins the markup;
// left raw, a "<" would start a tag and a quote would end an attribute such as href.
QString escaped(const char *utf8)
{
    if (!utf8)
        return {};
    // Most text has nothing to escape: one conversion, no second string.
    if (!std::strpbrk(utf8, "<>&\""))
        return QString::fromUtf8(utf8);
    return QString::fromUtf8(utf8).toHtmlEscaped();
}

// Extension types get their numbers at run time, so a switch cannot name them and their type
// string is compared.
bool typeIs(cmark_node *node, const char *name) { return std::strcmp(cmark_node_get_type_string(node), name) == 0; }

// Markup and slots stay together because an image's index counts into the slot list beside it.
struct Target {
    QString html;
    QList<InlineSlot> inlineSlots;
};

// Walks the parsed tree and writes one model. block() handles block nodes and inlineNode() what is
// inside them; both write through m_target. An instance serves one run(), which moves the model
// out, and keeps a reference to the options, which must outlive it.
class Builder {
public:
    explicit Builder(const RenderOptions &options) : m_opt(options), m_mono(monospaceCss()) {}

    static const QString &monospaceCss()
    {
        // Single quotes, because the list goes inside a double-quoted style attribute; the generic
        // "monospace" is a keyword and stays bare. The static also keeps m_mono's reference valid.
        static const QString css = [] {
            QStringList quoted;
            for (const QString &f : monospaceFamilies())
                quoted.append(f == QLatin1String("monospace") ? f : QStringLiteral("'%1'").arg(f));
            return quoted.join(QStringLiteral(", "));
        }();
        return css;
    }

    RenderModel run(cmark_node *root, qsizetype sizeHint)
    {
        m_target = &m_flow;
        // The markup is about the text's size and some: one allocation instead of a dozen growths.
        m_flow.html.reserve(sizeHint * 2 + 96);
        for (cmark_node *child = cmark_node_first_child(root); child; child = cmark_node_next(child))
            block(child, 1);
        flush();
        return std::move(m_model);
    }

private:
    // Text outside the tags, or an image: a run of only empty paragraphs is left out.
    static bool hasContent(const QString &html)
    {
        // A "<" here starts a tag for certain, since text is escaped before it is added. A
        // paragraph without text is empty however long its style is, while an image counts
        // although it has no text.
        bool inTag = false;
        for (qsizetype i = 0; i < html.size(); ++i) {
            const QChar c = html.at(i);
            if (inTag) {
                if (c == u'>')
                    inTag = false;
                continue;
            }
            if (c == u'<') {
                if (QStringView(html).mid(i + 1, 3) == QLatin1String("img"))
                    return true;
                inTag = true;
                continue;
            }
            if (!c.isSpace())
                return true;
        }
        return false;
    }

    void flush()
    {
        if (!hasContent(m_flow.html) && m_flow.inlineSlots.isEmpty()) {
            m_flow = {};
            return;
        }
        RenderBlock b;
        b.kind = RenderBlock::Kind::text;
        b.html = std::move(m_flow.html);
        b.inlineSlots = std::move(m_flow.inlineSlots);
        m_model.blocks.append(std::move(b));
        // Slots restart at index 0 with the fresh m_flow. The object itself stays in place, so
        // m_target remains valid.
        m_flow = {};
    }

    void push(RenderBlock b)
    {
        const bool inTable = m_target != &m_flow;
        if (inTable)
            return; // a table's cells hold inlines only
        flush();
        m_model.blocks.append(std::move(b));
    }

    QString &out() { return m_target->html; }

    void appendEscaped(const char *utf8)
    {
        if (utf8 && !std::strpbrk(utf8, "<>&\""))
            out() += QString::fromUtf8(utf8);
        else
            out() += escaped(utf8);
    }

    // Past the nesting limit: the rest of the subtree as one plain paragraph.
    void plain(cmark_node *node) { out() += QStringLiteral("<p>%1</p>").arg(plainText(node).toHtmlEscaped()); }

    void children(cmark_node *node, int depth)
    {
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            block(child, depth + 1);
    }

    void inlineChildren(cmark_node *node, int depth)
    {
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
            inlineNode(child, depth + 1);
    }

    // Direct children of the document have depth 1; nested blocks get no margin, so spacing does
    // not add up inside lists and quotes.
    static const QString &margin(int depth)
    {
        static const QString top = QStringLiteral("margin-top:4px; margin-bottom:4px;");
        static const QString nested = QStringLiteral("margin-top:0px; margin-bottom:0px;");
        return depth == 1 ? top : nested;
    }

    void block(cmark_node *node, int depth)
    {
        // Bounds the recursion, so deeply nested input cannot exhaust the stack; plainText()
        // iterates and copes with what is left.
        if (depth > kMaxNesting) {
            plain(node);
            return;
        }
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            // A tight list's items hold their text in the item's own line (the task box too).
            if (cmark_node *item = cmark_node_parent(node); item && cmark_node_get_type(item) == CMARK_NODE_ITEM) {
                cmark_node *list = cmark_node_parent(item);
                if (list && cmark_node_get_list_tight(list)) {
                    inlineChildren(node, depth);
                    if (cmark_node_next(node))
                        out() += QStringLiteral("<br />");
                    return;
                }
            }
            out() += QLatin1String("<p style=\"");
            out() += margin(depth);
            out() += QLatin1String("\">");
            inlineChildren(node, depth);
            out() += QLatin1String("</p>");
            return;
        case CMARK_NODE_HEADING: {
            const int level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
            // headingPx is read for levels 1 to 3, level 2 taking entry 1; deeper levels keep the
            // size the heading tag itself brings.
            if (level <= 3)
                out() += QStringLiteral("<h%1 style=\"%2 font-size:%3px; font-weight:700;\">")
                             .arg(level)
                             .arg(margin(depth))
                             .arg(m_opt.style.headingPx[level - 1]);
            else
                out() += QStringLiteral("<h%1 style=\"%2\">").arg(level).arg(margin(depth));
            inlineChildren(node, depth);
            out() += QStringLiteral("</h%1>").arg(level);
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            out() += QStringLiteral("<blockquote style=\"%1 color:%2;\">")
                         .arg(margin(depth), colorCss(m_opt.style.quoteText));
            children(node, depth);
            out() += QStringLiteral("</blockquote>");
            return;
        case CMARK_NODE_LIST: {
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            if (ordered)
                out() += QStringLiteral("<ol start=\"%1\" style=\"%2\">")
                             .arg(cmark_node_get_list_start(node))
                             .arg(margin(depth));
            else
                out() += QStringLiteral("<ul style=\"%1\">").arg(margin(depth));
            children(node, depth);
            out() += ordered ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
            return;
        }
        case CMARK_NODE_ITEM:
            out() += QStringLiteral("<li>");
            // A task item keeps the plain item's node type; the extension's type string tells it
            // apart.
            if (typeIs(node, "tasklist"))
                out() += cmark_gfm_extensions_get_tasklist_item_checked(node) ? QStringLiteral("☑&nbsp;")
                                                                              : QStringLiteral("☐&nbsp;");
            children(node, depth);
            out() += QStringLiteral("</li>");
            return;
        case CMARK_NODE_CODE_BLOCK: {
            RenderBlock b;
            b.kind = RenderBlock::Kind::code;
            b.code = QString::fromUtf8(cmark_node_get_literal(node));
            if (b.code.endsWith(u'\n'))
                b.code.chop(1);
            const QString info = QString::fromUtf8(cmark_node_get_fence_info(node)).trimmed();
            // The first word, in lower case, is the language: "CPP title=a" gives "cpp". A fence
            // without one gives an empty text.
            b.language = info.section(u' ', 0, 0).toLower();
            if (m_opt.highlight) {
                const std::optional<QString> html = m_opt.highlight(b.code, b.language, m_opt.style.dark);
                // None means the lookup has no answer yet: the block goes out without colours and
                // the model is marked as pending. An empty text counts as an answer.
                if (html)
                    b.highlighted = *html;
                else
                    m_model.pendingHighlight = true;
            }
            push(std::move(b));
            return;
        }
        case CMARK_NODE_HTML_BLOCK:
            out() += QStringLiteral("<p style=\"%1 white-space:pre-wrap;\">%2</p>")
                         .arg(margin(depth), escaped(cmark_node_get_literal(node)).trimmed());
            return;
        case CMARK_NODE_THEMATIC_BREAK: {
            RenderBlock b;
            b.kind = RenderBlock::Kind::rule;
            push(std::move(b));
            return;
        }
        default: break;
        }
        if (typeIs(node, "table")) {
            table(node, depth);
            return;
        }
        children(node, depth);
    }

    void table(cmark_node *node, int depth)
    {
        if (m_target != &m_flow)
            return;
        flush();
        Target cells;
        // out() and slot() now write into the table's own target, whose slots count from 0.
        // m_target must be set back before cells goes out of scope.
        m_target = &cells;
        const uint8_t *align = cmark_gfm_extensions_get_table_alignments(node);
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        out() += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                "style=\"border-collapse:collapse; border-color:%1; margin-top:4px; "
                                "margin-bottom:4px;\">")
                     .arg(colorCss(m_opt.style.tableBorder));
        for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            const bool header = cmark_gfm_extensions_get_table_row_is_header(row);
            out() += QStringLiteral("<tr>");
            int column = 0;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell), ++column) {
                const char a = align && column < columns ? char(align[column]) : 0;
                const QString alignment = a == 'c' ? QStringLiteral("center")
                    : a == 'r'                     ? QStringLiteral("right")
                                                   : QStringLiteral("left");
                const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
                out() += QStringLiteral("<%1 align=\"%2\" style=\"padding-left:8px; padding-right:8px; "
                                        "padding-top:4px; padding-bottom:4px;\">")
                             .arg(tag, alignment);
                // The row and the cell are passed over without block(), so both levels are added
                // here for the nesting limit.
                inlineChildren(cell, depth + 2);
                out() += QStringLiteral("</%1>").arg(tag);
            }
            out() += QStringLiteral("</tr>");
        }
        out() += QStringLiteral("</table>");
        m_target = &m_flow;
        RenderBlock b;
        b.kind = RenderBlock::Kind::table;
        b.html = std::move(cells.html);
        b.inlineSlots = std::move(cells.inlineSlots);
        m_model.blocks.append(std::move(b));
    }

    void slot(InlineSlot s)
    {
        // The index is taken before the slot is appended, so the first slot of a block is 0. The
        // image and the list entry must be added together, or later indexes would point at the
        // wrong slot.
        const int index = int(m_target->inlineSlots.size());
        out() += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" align=\"middle\" />")
                     .arg(slotSource(index, s.width, s.height))
                     .arg(s.width)
                     .arg(s.height);
        m_target->inlineSlots.append(std::move(s));
    }

    void latex(cmark_node *node)
    {
        const QString match = plainText(node);
        const TexSpan span = texSpanOf(match);
        const QString source = match.toHtmlEscaped();
        if (span.content.trimmed().isEmpty()) {
            out() += source;
            return;
        }
        std::optional<FormulaImage> image;
        if (m_opt.formulas)
            image = m_opt.formulas(span.content, !span.isInline, m_opt.style.dark);
        // Inside a table cell there can be no separate block, so a display formula falls through
        // to the inline image below.
        if (!span.isInline && m_target == &m_flow) {
            RenderBlock b;
            b.kind = RenderBlock::Kind::formula;
            b.source = match;
            if (image)
                b.formula = *image;
            else
                m_model.pendingFormulas = true;
            // A display formula is a block of its own: close the text around it.
            out() += QStringLiteral("</p>");
            push(std::move(b));
            // The paragraph is opened again for the rest of the text and for the closing tag its
            // caller writes. "a $$x$$ b" becomes text, formula, text; with nothing after the
            // formula, flush() drops the empty remainder.
            out() += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">");
            return;
        }
        if (!image) {
            // Without a lookup no image will come, so the source stays and nothing is pending.
            m_model.pendingFormulas = m_model.pendingFormulas || bool(m_opt.formulas);
            out() += source;
        } else if (image->failed) {
            out() += QStringLiteral("<span style=\"color:#f44336;\">%1</span>").arg(source);
        } else {
            out() += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" align=\"middle\" />")
                         .arg(image->url.toHtmlEscaped())
                         .arg(image->width)
                         .arg(image->height);
        }
    }

    void inlineNode(cmark_node *node, int depth)
    {
        // Plain text without a paragraph, unlike in block(), as the output is already inside a
        // line.
        if (depth > kMaxNesting) {
            out() += plainText(node).toHtmlEscaped();
            return;
        }
        // The app's own types come first: their numbers exist only at run time, so the switch
        // below cannot list them.
        switch (inlineKind(node)) {
        case InlineKind::mention: {
            const QString alias = plainText(node);
            slot(mentionSlot(alias.mid(1)));
            return;
        }
        case InlineKind::highlight:
            // The content is flattened to text, so an autolink inside a highlight shows as plain
            // text.
            out() += QStringLiteral("<span style=\"background-color:%1;\">%2</span>")
                         .arg(colorCss(m_opt.style.highlight), plainText(node).toHtmlEscaped());
            return;
        case InlineKind::spoiler:
            slot(spoilerSlot(plainText(node), m_opt.spoilersRevealed, hiddenSpoilerLabel(m_opt.style.language)));
            return;
        case InlineKind::latex: latex(node); return;
        case InlineKind::none: break;
        }
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT: out() += escaped(cmark_node_get_literal(node)); return;
        case CMARK_NODE_SOFTBREAK: out() += u' '; return;
        case CMARK_NODE_LINEBREAK: out() += QStringLiteral("<br />"); return;
        case CMARK_NODE_CODE:
            // One arg() call fills in the four texts at once. With chained calls the inserted code
            // could be searched again, and a "%2" written by the user replaced.
            out() += QStringLiteral("<span style=\"font-family:%1; font-size:13px; color:%2; background-color:%3; "
                                    "white-space:pre-wrap;\">%4</span>")
                         .arg(m_mono, colorCss(m_opt.style.codeText), colorCss(m_opt.style.codeBackground),
                              escaped(cmark_node_get_literal(node)));
            return;
        case CMARK_NODE_HTML_INLINE: out() += escaped(cmark_node_get_literal(node)); return;
        case CMARK_NODE_EMPH:
            out() += QStringLiteral("<i>");
            inlineChildren(node, depth);
            out() += QStringLiteral("</i>");
            return;
        case CMARK_NODE_STRONG:
            out() += QStringLiteral("<b>");
            inlineChildren(node, depth);
            out() += QStringLiteral("</b>");
            return;
        case CMARK_NODE_LINK:
            out() += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">")
                         .arg(escaped(cmark_node_get_url(node)), colorCss(m_opt.style.link));
            inlineChildren(node, depth);
            out() += QStringLiteral("</a>");
            return;
        case CMARK_NODE_IMAGE: {
            const QString url = QString::fromUtf8(cmark_node_get_url(node));
            // The children hold the alternative text and are not visited, so an image that is
            // refused, or that stands in a table cell, leaves nothing behind.
            if (!isAllowedImageSource(url) || m_target != &m_flow)
                return;
            RenderBlock b;
            b.kind = RenderBlock::Kind::image;
            b.source = url;
            // As with a display formula, the paragraph is closed before push() flushes the text
            // and opened again after it.
            out() += QStringLiteral("</p>");
            push(std::move(b));
            out() += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">");
            return;
        }
        default: break;
        }
        if (typeIs(node, "strikethrough")) {
            out() += QStringLiteral("<s>");
            inlineChildren(node, depth);
            out() += QStringLiteral("</s>");
            return;
        }
        inlineChildren(node, depth);
    }

    const RenderOptions &m_opt;
    RenderModel m_model;
    Target m_flow;
    // Points at m_flow, or at a table's cells while that table is built; comparing it with the
    // address of m_flow is how the other methods know that they are inside a table.
    Target *m_target = nullptr;
    const QString &m_mono;
};

} // namespace

RenderModel buildRenderModel(const QString &text, const RenderOptions &options)
{
    // A QString's UTF-8 is always well formed.
    const Document doc = parse(text.toUtf8(), true);
    if (!doc)
        return {};
    // The size is in UTF-16 units and only guides the first allocation. The model holds no
    // pointers into the tree, since the texts were copied into QStrings, so doc may be freed on
    // return.
    return Builder(options).run(doc.get(), text.size());
}

} // namespace pm::markdown
