// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerRowModels.h"

#include <QVariantMap>

namespace pm {

// Turns sticker packs and stickers into the roles that list views read. Each model's constructor
// hands RecordListModel a table of role number, role name and getter, plus a function that gives a
// row's key. The getters work from one row at a time, so whatever a role shows must be in that
// row. The fallbacks for a pack's icon and a sticker's title sit in free functions, so both models
// and the nested sticker maps agree on them.
QString stickerPackIconHash(const StickerPack &pack)
{
    // The hash is optional, and an engaged but empty one is treated like a missing one.
    if (pack.iconHash && !pack.iconHash->isEmpty())
        return *pack.iconHash;
    // The emptiness test must come first, since first() requires a non-empty list.
    return pack.stickers.isEmpty() ? QString() : pack.stickers.first().fileHash;
}

QString stickerTitle(const Sticker &sticker)
{
    // An empty name counts as none: name "" with slug "wave" gives "wave".
    return sticker.name && !sticker.name->isEmpty() ? *sticker.name : sticker.slug;
}

namespace {
QVariantList stickerMaps(const StickerPack &pack)
{
    QVariantList out;
    // Keeps the pack's order. The maps are built afresh each time the "stickers" role is read, so
    // a read costs time in proportion to the pack's size.
    for (const Sticker &s : pack.stickers)
        out.append(QVariantMap{{QStringLiteral("stickerId"), s.id},
                               {QStringLiteral("slug"), s.slug},
                               {QStringLiteral("title"), stickerTitle(s)},
                               {QStringLiteral("fileHash"), s.fileHash},
                               {QStringLiteral("fileType"), s.fileType}});
    return out;
}
} // namespace

// "iconHash" turns a missing icon into an empty string, while "chipIconHash" falls back to the
// first sticker, so the two differ for a pack without its own icon.
StickerPackListModel::StickerPackListModel(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "key", [](const StickerPackRow &r) { return QVariant(r.key); }},
            {Qt::UserRole + 2, "packId", [](const StickerPackRow &r) { return QVariant(r.pack.id); }},
            {Qt::UserRole + 3, "name", [](const StickerPackRow &r) { return QVariant(r.pack.name); }},
            {Qt::UserRole + 4, "description", [](const StickerPackRow &r) { return QVariant(r.pack.description); }},
            {Qt::UserRole + 5, "prefix", [](const StickerPackRow &r) { return QVariant(r.pack.prefix); }},
            {Qt::UserRole + 6, "iconHash",
             [](const StickerPackRow &r) { return QVariant(r.pack.iconHash.value_or(QString())); }},
            {Qt::UserRole + 7, "chipIconHash",
             [](const StickerPackRow &r) { return QVariant(stickerPackIconHash(r.pack)); }},
            {Qt::UserRole + 8, "stickerCount",
             [](const StickerPackRow &r) { return QVariant(int(r.pack.stickers.size())); }},
            {Qt::UserRole + 9, "owned", [](const StickerPackRow &r) { return QVariant(r.owned); }},
            {Qt::UserRole + 10, "stickers", [](const StickerPackRow &r) { return QVariant(stickerMaps(r.pack)); }},
        },
        [](const StickerPackRow &r) { return r.key; }, parent)
{}

// The key is built twice, in the "key" role and in the key function at the end; change both
// together or they will disagree. For "code", prefix "cat" and slug "wave" give ":cat+wave:".
StickerCellModel::StickerCellModel(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "key",
             [](const StickerCellRow &r) { return QVariant(QStringLiteral("sticker-") + r.sticker.id); }},
            {Qt::UserRole + 2, "stickerId", [](const StickerCellRow &r) { return QVariant(r.sticker.id); }},
            {Qt::UserRole + 3, "slug", [](const StickerCellRow &r) { return QVariant(r.sticker.slug); }},
            {Qt::UserRole + 4, "title", [](const StickerCellRow &r) { return QVariant(stickerTitle(r.sticker)); }},
            {Qt::UserRole + 5, "fileHash", [](const StickerCellRow &r) { return QVariant(r.sticker.fileHash); }},
            {Qt::UserRole + 6, "fileType", [](const StickerCellRow &r) { return QVariant(r.sticker.fileType); }},
            {Qt::UserRole + 7, "code",
             [](const StickerCellRow &r) { return QVariant(u':' + r.prefix + u'+' + r.sticker.slug + u':'); }},
        },
        [](const StickerCellRow &r) { return QStringLiteral("sticker-") + r.sticker.id; }, parent)
{}

// Copies the prefix into every row, because the "code" getter sees nothing but its row.
void StickerCellModel::setStickers(const QString &prefix, const QList<Sticker> &stickers)
{
    QList<StickerCellRow> rows;
    rows.reserve(stickers.size());
    for (const Sticker &s : stickers)
        rows.append({s, prefix});
    setRows(rows);
}

} // namespace pm
