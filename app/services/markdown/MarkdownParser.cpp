// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// Internal headers Debian ships: the inline subject's bytes and the table's own containment rule.
#include <chunk.h>
#include <syntax_extension.h>

#include <cstring>
#include <mutex>

namespace pm::markdown {

namespace {

// Parses GitHub-flavoured markdown with cmark-gfm and adds the app's own inline elements to it.
// types() registers the extension and its node types once per process; parse() attaches them, and
// cmark then calls matchInline at "@", "=" and "$". The matchers work on raw bytes and answer the
// match's length, or 0 to leave the character to others, and element() wraps the matched text in a
// node. Afterwards inlineKind(), plainText() and texSpanOf() take the result apart. The callbacks
// compare against the type numbers kept here, which is why parse() calls types() before it creates
// a parser.
struct Types {
    cmark_node_type mention = CMARK_NODE_NONE;
    cmark_node_type highlight = CMARK_NODE_NONE;
    cmark_node_type spoiler = CMARK_NODE_NONE;
    cmark_node_type latex = CMARK_NODE_NONE;
    cmark_syntax_extension *ours = nullptr;
    cmark_syntax_extension *table = nullptr;
    cmark_can_contain_func tableCanContain = nullptr;
    cmark_syntax_extension *builtIn[4] = {};
};

// Declared ahead: the callbacks below need the registered types, while the function that makes
// them needs the callbacks.
const Types &types();

bool isOurs(cmark_node_type type)
{
    const Types &t = types();
    return type == t.mention || type == t.highlight || type == t.spoiler || type == t.latex;
}

// One code point at `pos` of `data` (len bytes); the byte count in `size`. A broken sequence reads
// as one byte of its own (the parser already replaced invalid input, this only keeps reads in bounds).
char32_t decodeAt(const unsigned char *data, int len, int pos, int &size)
{
    const unsigned char b = data[pos];
    int need = 0;
    char32_t cp = b;
    // The longest form is tested first, since its lead byte also passes the smaller limits. The
    // full-width comma EF BC 8C has need 2 and starts with 0x0F; the two following bytes make it
    // 0x3FC, then 0xFF0C.
    if (b >= 0xF0) {
        need = 3;
        cp = b & 0x07;
    } else if (b >= 0xE0) {
        need = 2;
        cp = b & 0x0F;
    } else if (b >= 0xC0) {
        need = 1;
        cp = b & 0x1F;
    }
    if (pos + need >= len) {
        size = 1;
        return b;
    }
    for (int i = 1; i <= need; ++i) {
        const unsigned char c = data[pos + i];
        if ((c & 0xC0) != 0x80) {
            size = 1;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    size = need + 1;
    return cp;
}

// The start of the code point that ends right before `pos`.
int previousStart(const unsigned char *data, int pos)
{
    // Needs pos above 0. It steps back over continuation bytes, at most to pos - 4, as no sequence
    // is longer.
    int start = pos - 1;
    while (start > 0 && pos - start < 4 && (data[start] & 0xC0) == 0x80)
        --start;
    return start;
}

// What the pattern language calls \s.
bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The marks that end a mention: , . ! ? ; : and their full-width forms.
bool endsMention(char32_t c)
{
    switch (c) {
    case U',':
    case U'.':
    case U'!':
    case U'?':
    case U';':
    case U':':
    case U'，':
    case U'。':
    case U'！':
    case U'？':
    case U'；':
    case U'：': return true;
    default: return false;
    }
}

cmark_node *element(cmark_parser *parser, cmark_node_type type, const unsigned char *text, int size)
{
    // The default allocator is the one cmark_parser_new uses too, so the node is freed like the
    // rest of the tree.
    cmark_mem *mem = cmark_get_default_mem_allocator();
    (void)parser;
    cmark_node *node = cmark_node_new_with_mem(type, mem);
    // The extension has to be set before the child is appended: cmark then asks canContain whether
    // text may go in, and without it refuses children of a type it does not know.
    cmark_node_set_syntax_extension(node, types().ours);
    cmark_node *child = cmark_node_new_with_mem(CMARK_NODE_TEXT, mem);
    const std::string literal(reinterpret_cast<const char *>(text), size_t(size));
    cmark_node_set_literal(child, literal.c_str());
    cmark_node_append_child(node, child);
    return node;
}

// "(^|\s)(@[^\s@,.!?;:，。！？；：]+)(?=\s|$|[,.!?;:，。！？；：])" at an "@"; the leading space is
// already text of its own.
int matchMention(const unsigned char *data, int len, int pos)
{
    if (pos > 0) {
        int size = 0;
        // White space or the start of the data must come before, so the "@" in "a@b" begins no
        // mention.
        const char32_t before = decodeAt(data, len, previousStart(data, pos), size);
        if (!isSpace(before))
            return 0;
    }
    int end = pos + 1;
    // "@ann, hi" stops at the comma and gives 4; "@ann@bob" stops at the second "@" and is refused
    // below.
    while (end < len) {
        int size = 0;
        const char32_t c = decodeAt(data, len, end, size);
        if (isSpace(c) || c == U'@' || endsMention(c))
            break;
        end += size;
    }
    if (end == pos + 1)
        return 0;
    if (end < len && data[end] == '@')
        return 0;
    return end - pos;
}

// "==([^=]+)==" or "=!([^!]+)!=" at "=": the whole length, or 0.
int matchPair(const unsigned char *data, int len, int pos, unsigned char inner, unsigned char close)
{
    if (pos + 1 >= len || data[pos + 1] != inner)
        return 0;
    const void *found = std::memchr(data + pos + 2, inner, size_t(len - pos - 2));
    if (!found)
        return 0;
    // The first inner mark has to begin the closing pair. "==hi==" finds it at 4 and returns 6;
    // "==a=b==" finds the single "=" at 3 and is no match.
    const int at = int(static_cast<const unsigned char *>(found) - data);
    if (at == pos + 2 || at + 1 >= len || data[at + 1] != close)
        return 0;
    return at + 2 - pos;
}

// "(\$\$[\s\S]*?\$\$)|(\$[^$\n]+\$)" at "$".
int matchLatex(const unsigned char *data, int len, int pos)
{
    if (pos + 1 < len && data[pos + 1] == '$') {
        // The nearest "$$" closes the span, and line breaks may stand between. "$$$$" therefore
        // matches with nothing inside, which texSpanOf turns into an empty formula.
        for (int i = pos + 2; i + 1 < len; ++i) {
            if (data[i] == '$' && data[i + 1] == '$')
                return i + 2 - pos;
        }
        return 0;
    }
    for (int i = pos + 1; i < len; ++i) {
        if (data[i] == '\n')
            return 0;
        if (data[i] == '$')
            return i == pos + 1 ? 0 : i + 1 - pos;
    }
    return 0;
}

cmark_node *matchInline(cmark_syntax_extension *, cmark_parser *parser, cmark_node *, unsigned char character,
                        cmark_inline_parser *inlineParser)
{
    // The chunk holds the whole text being parsed for inlines, so the matchers can look behind the
    // current offset as well as ahead.
    const cmark_chunk *chunk = cmark_inline_parser_get_chunk(inlineParser);
    const unsigned char *data = chunk->data;
    const int len = chunk->len;
    const int pos = cmark_inline_parser_get_offset(inlineParser);
    const Types &t = types();
    int length = 0;
    cmark_node_type type = CMARK_NODE_NONE;
    int innerFrom = 0;
    int innerTrim = 0;
    if (character == '@') {
        length = matchMention(data, len, pos);
        type = t.mention;
    } else if (character == '=') {
        length = matchPair(data, len, pos, '=', '=');
        type = t.highlight;
        if (length == 0) {
            length = matchPair(data, len, pos, '!', '=');
            type = t.spoiler;
        }
        // "==hi==" has length 6 and keeps 6 - 2 - 2 = 2 bytes. Mentions and formulas keep their
        // marks: the renderer drops the "@" itself, and texSpanOf tells the two formula styles
        // apart by the dollar signs.
        innerFrom = 2;
        innerTrim = 2;
    } else if (character == '$') {
        length = matchLatex(data, len, pos);
        type = t.latex;
    }
    if (length == 0)
        return nullptr;
    cmark_node *node = element(parser, type, data + pos + innerFrom,
                               length - innerFrom - (length > innerTrim ? innerTrim : 0));
    cmark_inline_parser_set_offset(inlineParser, pos + length);
    return node;
}

const char *typeString(cmark_syntax_extension *, cmark_node *node)
{
    const Types &t = types();
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == t.mention)
        return "mention-chip";
    if (type == t.highlight)
        return "highlight";
    if (type == t.spoiler)
        return "spoiler";
    if (type == t.latex)
        return "latex";
    return "<unknown>";
}

// The elements hold text; an autolink found inside one stays a link below it.
int canContain(cmark_syntax_extension *, cmark_node *, cmark_node_type child)
{
    return (child & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE && !isOurs(child);
}

// The table admits only built-in inlines in a cell; ours are inlines as well.
int tableCanContain(cmark_syntax_extension *extension, cmark_node *node, cmark_node_type child)
{
    const Types &t = types();
    if (isOurs(child) && std::strcmp(cmark_node_get_type_string(node), "table_cell") == 0)
        return 1;
    return t.tableCanContain ? t.tableCanContain(extension, node, child) : 0;
}

const Types &types()
{
    // A static's initialiser runs once, even with several threads; a second run would register new
    // type numbers that no longer match the nodes already made.
    static const Types made = [] {
        Types t;
        // cmark_find_syntax_extension finds registered extensions only, so this precedes the
        // searches below.
        cmark_gfm_core_extensions_ensure_registered();
        t.mention = cmark_syntax_extension_add_node(1);
        t.highlight = cmark_syntax_extension_add_node(1);
        t.spoiler = cmark_syntax_extension_add_node(1);
        t.latex = cmark_syntax_extension_add_node(1);
        cmark_syntax_extension *ext = cmark_syntax_extension_new("pellmar-inlines");
        cmark_syntax_extension_set_match_inline_func(ext, matchInline);
        cmark_syntax_extension_set_get_type_string_func(ext, typeString);
        cmark_syntax_extension_set_can_contain_func(ext, canContain);
        cmark_mem *mem = cmark_get_default_mem_allocator();
        cmark_llist *chars = nullptr;
        // The list carries the characters themselves in its pointer fields, not addresses.
        for (const char c : {'@', '=', '$'})
            chars = cmark_llist_append(mem, chars, reinterpret_cast<void *>(static_cast<uintptr_t>(c)));
        cmark_syntax_extension_set_special_inline_chars(ext, chars);
        t.ours = ext;
        t.table = cmark_find_syntax_extension("table");
        if (t.table) {
            // The table's own rule is kept before it is replaced, as tableCanContain falls back on
            // it. The replacement holds for the whole process.
            t.tableCanContain = t.table->can_contain_func;
            cmark_syntax_extension_set_can_contain_func(t.table, tableCanContain);
        }
        const char *names[] = {"table", "strikethrough", "autolink", "tasklist"};
        for (int i = 0; i < 4; ++i)
            t.builtIn[i] = cmark_find_syntax_extension(names[i]);
        return t;
    }();
    return made;
}

} // namespace

void NodeDeleter::operator()(cmark_node *node) const
{
    // Frees the descendants as well, so node pointers taken from a Document must not outlive it.
    if (node)
        cmark_node_free(node);
}

Document parse(const QByteArray &utf8, bool wellFormed)
{
    const Types &t = types();
    // No CMARK_OPT_UNSAFE: raw HTML never becomes markup; broken UTF-8 becomes U+FFFD.
    cmark_parser *parser = cmark_parser_new(wellFormed ? CMARK_OPT_DEFAULT : CMARK_OPT_VALIDATE_UTF8);
    // Ours first, so that its syntaxes are tried before the extensions' own at the same character.
    cmark_parser_attach_syntax_extension(parser, t.ours);
    for (cmark_syntax_extension *ext : t.builtIn) {
        if (ext)
            cmark_parser_attach_syntax_extension(parser, ext);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    // cmark_parser_finish hands the tree to the caller, so the parser can be freed while the
    // Document lives on.
    cmark_node *root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return Document(root);
}

InlineKind inlineKind(cmark_node *node)
{
    const Types &t = types();
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == t.mention)
        return InlineKind::mention;
    if (type == t.highlight)
        return InlineKind::highlight;
    if (type == t.spoiler)
        return InlineKind::spoiler;
    if (type == t.latex)
        return InlineKind::latex;
    return InlineKind::none;
}

QString plainText(cmark_node *node)
{
    QByteArray out;
    cmark_iter *iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        // Containers come by twice, on entering and on leaving; counting the entry alone takes a
        // text once. The app's elements contribute through their text child.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *cur = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(cur)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_CODE_BLOCK: out += cmark_node_get_literal(cur); break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: out += '\n'; break;
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            // Paragraphs and headings are parted by one line break, without one at the start: the
            // paragraphs "a" and "b" give "a\nb".
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += '\n';
            break;
        default: break;
        }
    }
    cmark_iter_free(iter);
    return QString::fromUtf8(out);
}

TexSpan texSpanOf(const QString &m)
{
    // The length test keeps the two marks from overlapping. "$$x$$" gives "x" as a display
    // formula, "$x$" gives "x" inline.
    if (m.size() >= 4 && m.startsWith(QLatin1String("$$")) && m.endsWith(QLatin1String("$$")))
        return {m.mid(2, m.size() - 4), false};
    if (m.size() >= 3 && m.startsWith(u'$') && m.endsWith(u'$'))
        return {m.mid(1, m.size() - 2), true};
    return {QString(), true};
}

} // namespace pm::markdown
