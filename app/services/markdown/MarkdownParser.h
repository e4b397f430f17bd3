// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct cmark_node;

namespace pm::markdown {

/// The app's own inline elements in the parsed tree.
enum class InlineKind { none, mention, highlight, spoiler, latex };

struct NodeDeleter {
    void operator()(cmark_node *node) const;
};
using Document = std::unique_ptr<cmark_node, NodeDeleter>;

/// GitHub-flavoured markdown (tables, strikethrough, autolinks, task lists) plus mentions,
/// "==highlight==", "=!spoiler!=" and "$TeX$", which are tried before any built-in inline at every
/// position, table cells included. Raw HTML is kept as HTML nodes for the renderer to show as text.
/// Broken UTF-8 is replaced, unless the caller knows it is whole (text that came from a QString).
[[nodiscard]] Document parse(const QByteArray &utf8, bool wellFormed = false);

/// Which of the app's elements a node is (none for every built-in node).
[[nodiscard]] InlineKind inlineKind(cmark_node *node);

/// The plain text below a node: the literals of its descendants, in order.
[[nodiscard]] QString plainText(cmark_node *node);

/// The parts of a matched TeX span: the formula without its dollar signs and whether it is inline.
struct TexSpan {
    QString content;
    bool isInline = true;
};
[[nodiscard]] TexSpan texSpanOf(const QString &match);

} // namespace pm::markdown
