// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerSuggest.h"

#include <QRegularExpression>

namespace pm {

// Completes sticker codes while the user types. stickerTriggerQuery takes the unfinished code
// before the caret, findStickerSuggestions turns it into matches from the owned packs, and
// insertStickerCompletion puts a chosen code in its place. The three share no state; the caller
// carries the query and the code from one to the next.
std::optional<QString> stickerTriggerQuery(const QString &textBeforeCaret)
{
    static const QRegularExpression trigger(QStringLiteral(":([A-Za-z0-9_]+(?:\\+[A-Za-z0-9_-]*)?)$"));
    const QRegularExpressionMatch m = trigger.match(textBeforeCaret);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

QList<StickerMatch> findStickerSuggestions(const QList<OwnedStickerPack> &packs, const QString &query)
{
    const QString lowered = query.toLower();
    const qsizetype plus = lowered.indexOf(u'+');
    const QString prefixQuery = plus < 0 ? lowered : lowered.left(plus);
    // "cat+wa" gives the prefix "cat" and the slug "wa"; "cat+" leaves the slug empty and lists
    // the same stickers as "cat".
    const QString slugQuery = plus < 0 ? QString() : lowered.mid(plus + 1);
    QList<StickerMatch> out;
    for (const OwnedStickerPack &owned : packs) {
        const StickerPack &pack = owned.pack;
        if (!pack.prefix.toLower().startsWith(prefixQuery))
            continue;
        if (!slugQuery.isEmpty()) {
            for (const Sticker &s : pack.stickers) {
                if (s.slug.toLower().startsWith(slugQuery))
                    out.append({pack, s});
            }
        } else {
            for (qsizetype i = 0; i < pack.stickers.size() && i < kStickersPerPackWithoutSlug; ++i)
                out.append({pack, pack.stickers.at(i)});
        }
        // One pack may overshoot the limit, so the list is cut before the loop ends.
        if (out.size() >= kMaxStickerSuggestions) {
            out.resize(kMaxStickerSuggestions);
            break;
        }
    }
    return out;
}

std::optional<StickerTextEdit> insertStickerCompletion(const QString &text, int caret, const QString &code)
{
    if (caret < 0)
        return std::nullopt;
    const int at = std::min(caret, int(text.size()));
    // With the caret at 0 the start index is -1, which lastIndexOf takes as the last character;
    // the at == 0 test below discards that hit.
    const qsizetype colon = text.lastIndexOf(u':', at - 1);
    if (at == 0 || colon < 0)
        return std::nullopt;
    // For "hi :ca!" with the caret at 6, the colon is at 3: the code replaces ":ca", "!" stays,
    // and the caret is 3 plus the code's length.
    return StickerTextEdit{text.left(colon) + code + text.mid(at), int(colon + code.size())};
}

} // namespace pm
