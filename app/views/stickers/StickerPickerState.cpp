// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerPickerState.h"

#include "services/l10n/L10n.h"

namespace pm {

namespace {
// Backs a sticker panel by copying the shared recent list and owned packs into list models and
// turning taps into the picked signal. The constructor subscribes to both shared stores, and their
// change signals rebuild the rows. m_selected is an index into the pack rows and decides what the
// sticker grid holds, so it is clamped again whenever those rows are replaced. Grid taps and
// recent taps both end in choose, which emits picked and then records the use; a recent tap may
// first wait for the owned packs.
const LocalizedText kTexts[] = {
    {"recentTab", "Recent", "最近使用", "最近所用"},
    {"packsTab", "Packs", "表情包", "表情包"},
    {"loadFailed", "Failed to load, tap to retry", "加载失败，点击重试", "載入失敗，點擊重試"},
    {"recentEmpty", "No recently used stickers", "暂无最近使用的表情", "未有近期所用之表情"},
    {"packsEmpty", "No sticker packs", "暂无已收藏贴图包", "暫無已藏貼圖包"},
    {"browseMarket", "Browse sticker market", "浏览表情包市场", "瀏覽表情包市場"},
};

// Serves as both the "key" role and the row id of the recent model, so the two always agree.
QString recentKey(const RecentSticker &r) { return QStringLiteral("recent-") + r.packId + u'-' + r.stickerId; }
} // namespace

RecentStickerModel::RecentStickerModel(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "key", [](const RecentSticker &r) { return QVariant(recentKey(r)); }},
            {Qt::UserRole + 2, "fileHash", [](const RecentSticker &r) { return QVariant(r.fileHash); }},
            {Qt::UserRole + 3, "fileType", [](const RecentSticker &r) { return QVariant(r.fileType); }},
            {Qt::UserRole + 4, "code",
             [](const RecentSticker &r) { return QVariant(u':' + r.packPrefix + u'+' + r.stickerSlug + u':'); }},
        },
        recentKey, parent)
{}

StickerPickerState::StickerPickerState(QObject *parent)
    : QObject(parent), m_recent(this), m_packs(this), m_stickers(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &StickerPickerState::textsChanged);
    auto &mine = MyStickerPacksNotifier::instance();
    connect(&mine, &MyStickerPacksNotifier::changed, this, [this] {
        // The rows are rebuilt before the status signal, so a handler that sees "ready" finds the
        // packs in place.
        refreshPacks();
        emit packsStatusChanged();
        if (m_pendingRecent && MyStickerPacksNotifier::instance().status() != MyStickerPacksNotifier::Status::loading) {
            // The pending entry is emptied before it is resolved. Resolving emits picked, and a
            // further change signal raised during that must not pick the same sticker again.
            const RecentSticker entry = *std::exchange(m_pendingRecent, std::nullopt);
            resolveRecent(entry);
        }
    });
    connect(&RecentStickersNotifier::instance(), &RecentStickersNotifier::changed, this,
            &StickerPickerState::refreshRecent);
    // Called after the connections are made, so a change signalled from here on is not missed. The
    // two refreshes then copy whatever the stores already hold, for which no signal may come.
    mine.ensureLoaded();
    refreshRecent();
    refreshPacks();
}

void StickerPickerState::setSelectedPack(int index)
{
    // The lower bound of 0 keeps the range valid for std::clamp when there are no packs. With
    // three packs, index 7 becomes 2 and -1 becomes 0.
    const int last = std::max(0, m_packs.rowCount() - 1);
    const int clamped = std::clamp(index, 0, last);
    // Compared after clamping, so an out-of-range request that lands on the current pack emits
    // nothing.
    if (clamped == m_selected)
        return;
    m_selected = clamped;
    showSelectedStickers();
    emit selectionChanged();
}

QString StickerPickerState::packsStatus() const
{
    switch (MyStickerPacksNotifier::instance().status()) {
    case MyStickerPacksNotifier::Status::failed: return QStringLiteral("failed");
    case MyStickerPacksNotifier::Status::ready: return QStringLiteral("ready");
    // Any status other than failed or ready reads as loading.
    default: return QStringLiteral("loading");
    }
}

QVariantMap StickerPickerState::texts() const { return L10n::instance().texts(kTexts); }

void StickerPickerState::pickSticker(int row)
{
    if (m_selected < 0 || m_selected >= m_packs.rowCount() || row < 0 || row >= m_stickers.rowCount())
        return;
    choose(m_packs.at(m_selected).pack, m_stickers.at(row).sticker);
}

void StickerPickerState::pickRecent(int row)
{
    if (row < 0 || row >= m_recent.rowCount())
        return;
    // A copy, because refreshRecent can replace the model's rows while the entry is still in use.
    const RecentSticker entry = m_recent.at(row);
    if (MyStickerPacksNotifier::instance().status() == MyStickerPacksNotifier::Status::loading) {
        // There is one slot, so a second tap during loading replaces the first.
        m_pendingRecent = entry; // resolved when the owned packs arrive (or fail: then nothing)
        return;
    }
    resolveRecent(entry);
}

void StickerPickerState::resolveRecent(const RecentSticker &entry)
{
    const auto &mine = MyStickerPacksNotifier::instance();
    if (mine.status() != MyStickerPacksNotifier::Status::ready)
        return; // a failed load gives no packs to resolve against
    for (const OwnedStickerPack &owned : mine.packs()) {
        // Matching goes by prefix and slug, not by the stored ids, so picked carries the ids of
        // the pack owned now. A pack with the right prefix but without the slug does not end the
        // search.
        if (owned.pack.prefix != entry.packPrefix)
            continue;
        for (const Sticker &s : owned.pack.stickers) {
            if (s.slug == entry.stickerSlug) {
                // The loops are left right after the choice, since handlers of picked may change
                // the list being walked.
                choose(owned.pack, s);
                return;
            }
        }
    }
}

void StickerPickerState::retryPacks() { MyStickerPacksNotifier::instance().reload(); }

void StickerPickerState::retryRecent() { RecentStickersNotifier::instance().reload(); }

void StickerPickerState::choose(const StickerPack &pack, const Sticker &sticker)
{
    emit picked(pack.prefix, sticker.slug, pack.id, sticker.id);
    RecentStickersNotifier::instance().add(pack, sticker);
}

void StickerPickerState::refreshPacks()
{
    QList<StickerPackRow> rows;
    for (const OwnedStickerPack &owned : MyStickerPacksNotifier::instance().packs())
        rows.append({QStringLiteral("pack-") + owned.pack.id, owned.pack, true});
    m_packs.setRows(rows);
    // The selection is kept by position: with index 4 selected and the list cut to three packs it
    // moves to 2, and with no packs it falls to 0.
    const int clamped = std::clamp(m_selected, 0, std::max(0, int(rows.size()) - 1));
    const bool moved = clamped != m_selected;
    m_selected = clamped;
    // Runs even if the index did not move, as the pack at that position or its stickers may have
    // changed. The grid is filled before selectionChanged goes out.
    showSelectedStickers();
    if (moved)
        emit selectionChanged();
}

void StickerPickerState::refreshRecent() { m_recent.setRows(RecentStickersNotifier::instance().recent()); }

void StickerPickerState::showSelectedStickers()
{
    // With no packs the index is 0 and so is the row count; the grid is cleared instead of reading
    // a row that does not exist.
    if (m_selected >= m_packs.rowCount()) {
        m_stickers.setStickers({}, {});
        return;
    }
    const StickerPack &pack = m_packs.at(m_selected).pack;
    m_stickers.setStickers(pack.prefix, pack.stickers);
}

} // namespace pm
