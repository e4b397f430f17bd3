// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerInlineText.h"

#include "services/stickers/StickerCodes.h"

#include <QHash>

#include <algorithm>

namespace pm {

// Splits a text into word and sticker tokens, offers them as model rows, and lays out child items
// in wrapping lines. Setting the text rebuilds the tokens, counts the stickers and replaces the
// rows before textChanged is emitted. The flow item shares no state with that: changes to its
// children or its width only call polish, and Qt then runs updatePolish once before the next
// frame, however many changes came in.
InlineTokenModel::InlineTokenModel(QObject *parent)
    : RecordListModel(
        {{StickerRole, "sticker", [](const InlineToken &t) { return QVariant(t.sticker); }},
         {TextRole, "text", [](const InlineToken &t) { return QVariant(t.text); }},
         {KeyRole, "key", [](const InlineToken &t) { return QVariant(t.key); }}},
        [](const InlineToken &t) { return t.id; }, parent)
{}

StickerInlineTextState::StickerInlineTextState(QObject *parent) : QObject(parent), m_tokens(this) {}

QList<InlineToken> StickerInlineTextState::tokensOf(const QString &text)
{
    QList<InlineToken> tokens;
    QHash<QString, int> seen; // the same word or code again gets its own id
    const auto add = [&](bool sticker, const QString &piece, const QString &key) {
        const QString base = (sticker ? QStringLiteral("s:") + key : QStringLiteral("t:") + piece);
        // The count starts at 0 for each base, and the base holds the trailing spaces: "no no no"
        // gives "t:no #0", "t:no #1" and "t:no#0". The s: and t: prefixes keep a word from sharing
        // an id with a code.
        tokens.append({sticker, piece, key, base + u'#' + QString::number(seen[base]++)});
    };
    for (const StickerTextPiece &piece : splitStickerText(text)) {
        if (piece.kind == StickerTextPiece::Kind::sticker) {
            add(true, piece.text, piece.key);
            continue;
        }
        // Words with the spaces after them; a line break stays with its word.
        qsizetype start = 0;
        const QString &run = piece.text;
        for (qsizetype i = 0; i < run.size(); ++i) {
            const bool space = run.at(i).isSpace();
            // True only at the last space of a gap, so "a  b" splits into "a" with both spaces and
            // "b". Leading spaces become a token of their own.
            const bool wordStartsNext = space && (i + 1 == run.size() || !run.at(i + 1).isSpace());
            if (wordStartsNext) {
                add(false, run.mid(start, i + 1 - start), {});
                start = i + 1;
            }
        }
        if (start < run.size())
            add(false, run.mid(start), {});
    }
    return tokens;
}

void StickerInlineTextState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    QList<InlineToken> tokens = tokensOf(text);
    // Counted before the list is moved into the model, which leaves tokens unusable.
    m_stickers = int(std::count_if(tokens.cbegin(), tokens.cend(), [](const InlineToken &t) { return t.sticker; }));
    m_tokens.setRows(std::move(tokens));
    emit textChanged();
}

StickerInlineFlow::StickerInlineFlow(QQuickItem *parent) : QQuickItem(parent) {}

void StickerInlineFlow::watch(QQuickItem *child)
{
    // Unique connections keep a child from triggering the same slot twice if watch is called for
    // it again.
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void StickerInlineFlow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
}

void StickerInlineFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width decides where lines break. The height can change through setImplicitSize
    // below, and that needs no new layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void StickerInlineFlow::updatePolish()
{
    // Without a set width, width() is only the implicit width written by the last layout, so it
    // must not act as a limit.
    const qreal limit = widthValid() ? width() : std::numeric_limits<qreal>::infinity();
    struct Line {
        QList<QQuickItem *> items;
        qreal width = 0;
        qreal height = 0;
    };
    QList<Line> lines(1);
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible() || (child->width() <= 0 && child->height() <= 0))
            continue;
        // With a limit of 100, widths 60 and 30 share a line and a following 20 starts the next,
        // as 110 is too wide. The test for an empty line lets a child wider than the limit stand
        // alone instead of leaving a blank line before it.
        if (!lines.last().items.isEmpty() && lines.last().width + child->width() > limit)
            lines.append(Line{});
        // Taken after the append, which may move the lines in memory.
        Line &line = lines.last();
        line.items.append(child);
        line.width += child->width();
        line.height = std::max(line.height, child->height());
    }
    qreal y = 0;
    qreal widest = 0;
    for (const Line &line : lines) {
        qreal x = 0;
        for (QQuickItem *item : line.items) {
            item->setPosition(QPointF(x, y + (line.height - item->height()) / 2));
            x += item->width();
        }
        widest = std::max(widest, line.width);
        y += line.height;
    }
    setImplicitSize(widest, y);
}

} // namespace pm
