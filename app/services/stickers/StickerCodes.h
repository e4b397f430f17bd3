// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerRecords.h"
#include "core/Service.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QHash>
#include <list>
#include <optional>

namespace pm {

/// A sticker code: ":" prefix "+" slug ":", prefix of [A-Za-z0-9_], slug of [A-Za-z0-9_-].
/// The look-up key is the code without its colons.
struct StickerTextPiece {
    enum class Kind { text, sticker };
    Kind kind = Kind::text;
    QString text; // a plain run, or the code as it stood (with its colons)
    QString key;  // stickers: prefix + "+" + slug

    bool operator==(const StickerTextPiece &) const = default;
};

/// At most this many codes of one text are looked up; later ones stay as typed.
inline constexpr int kMaxStickerCodesPerText = 32;

/// Whether the text holds any sticker code.
[[nodiscard]] bool containsStickerCode(const QString &text);
/// The text as plain runs and stickers, left to right; a text without codes is one plain run
/// (none for the empty text). Codes past maxCodes join the plain runs.
[[nodiscard]] QList<StickerTextPiece> splitStickerText(const QString &text, int maxCodes = kMaxStickerCodesPerText);

/// The stickers that codes resolved to, newest use last, at most 200; shared by every preview.
/// Answers belong to one server and account: when the session changes it is emptied, so a code
/// never resolves to another server's sticker.
class StickerLookupCache : public QObject, public Service<StickerLookupCache> {
    Q_OBJECT
    friend class Service<StickerLookupCache>;
    StickerLookupCache() = default;

public:
    static constexpr int kCapacity = 200;

    /// The scope answers are kept for (the server and account); another one empties the cache.
    void enterScope(const QString &scope);
    [[nodiscard]] const QString &scope() const { return m_scope; }
    /// A hit moves the key to the newest place.
    [[nodiscard]] std::optional<Sticker> take(const QString &key);
    /// Removes the key, drops the oldest entry when 200 or more remain, and adds it as the newest.
    void cacheSticker(const QString &key, const Sticker &sticker);
    [[nodiscard]] bool contains(const QString &key) const { return m_index.contains(key); }
    [[nodiscard]] int size() const { return int(m_order.size()); }
    /// Keys from oldest to newest.
    [[nodiscard]] QStringList keys() const;
    void clear();

private:
    using Entry = std::pair<QString, Sticker>;
    QString m_scope;
    std::list<Entry> m_order; // oldest first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace pm
