// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerCodes.h"

#include <QRegularExpression>

namespace pm {

namespace {
// Finds sticker codes such as ":cat+smile:" in text and remembers looked-up stickers. Splitting
// yields text and sticker pieces that, joined in order, give back the input. The cache pairs a
// list, least recently used first, with an index of iterators into it, so both must change
// together.
const QRegularExpression &codePattern()
{
    static const QRegularExpression pattern(QStringLiteral(":([A-Za-z0-9_]+)\\+([A-Za-z0-9_-]+):"));
    return pattern;
}

void appendText(QList<StickerTextPiece> &pieces, const QString &text)
{
    // Adjacent codes leave nothing between them: ":a+b::c+d:" gives two sticker pieces and no
    // empty text.
    if (text.isEmpty())
        return;
    if (!pieces.isEmpty() && pieces.last().kind == StickerTextPiece::Kind::text)
        pieces.last().text += text;
    else
        pieces.append({StickerTextPiece::Kind::text, text, {}});
}
} // namespace

bool containsStickerCode(const QString &text) { return codePattern().match(text).hasMatch(); }

QList<StickerTextPiece> splitStickerText(const QString &text, int maxCodes)
{
    QList<StickerTextPiece> pieces;
    qsizetype position = 0;
    int codes = 0;
    QRegularExpressionMatchIterator it = codePattern().globalMatch(text);
    while (it.hasNext() && codes < maxCodes) {
        const QRegularExpressionMatch m = it.next();
        appendText(pieces, text.mid(position, m.capturedStart() - position));
        pieces.append({StickerTextPiece::Kind::sticker, m.captured(0), m.captured(1) + u'+' + m.captured(2)});
        position = m.capturedEnd();
        ++codes;
    }
    // Codes beyond maxCodes stay in this remainder as plain text.
    appendText(pieces, text.mid(position));
    return pieces;
}

void StickerLookupCache::enterScope(const QString &scope)
{
    if (scope == m_scope)
        return;
    clear();
    m_scope = scope;
}

std::optional<Sticker> StickerLookupCache::take(const QString &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return std::nullopt;
    // Moves the entry to the recent end without invalidating the iterator held in the index.
    m_order.splice(m_order.end(), m_order, it.value());
    return it.value()->second;
}

void StickerLookupCache::cacheSticker(const QString &key, const Sticker &sticker)
{
    // Dropping the old entry first keeps a replacement in a full cache from evicting another key.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_order.erase(it.value());
        m_index.erase(it);
    }
    if (int(m_order.size()) >= kCapacity) {
        // Must precede pop_front(), which destroys the key read here.
        m_index.remove(m_order.front().first);
        m_order.pop_front();
    }
    m_order.emplace_back(key, sticker);
    m_index.insert(key, std::prev(m_order.end()));
}

QStringList StickerLookupCache::keys() const
{
    QStringList out;
    for (const Entry &e : m_order)
        out.append(e.first);
    return out;
}

void StickerLookupCache::clear()
{
    m_order.clear();
    m_index.clear();
}

} // namespace pm
