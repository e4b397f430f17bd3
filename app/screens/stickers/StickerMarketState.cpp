// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerMarketState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/stickers/StickerApi.h"
#include "services/stickers/StickerCollections.h"
#include "services/stickers/StickerEditing.h"
#include "services/stickers/StickerLoading.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {
// Loads the sticker market together with the signed-in user's own packs and keeps the two lists in
// step. Typing, sorting and clearing the search end in loadNow, as does a change of ownership; a
// move in the own list is shown first and saved afterwards. m_moves hands each load a ticket, and
// an answer overtaken by a newer load or a move is dropped. setOwnedRows is where the owned packs
// change, and it also refreshes the owned flags of the market rows. The table holds the page's
// texts in English and in simplified and traditional Chinese.
const LocalizedText kTexts[] = {
    {"title", "Stickers", "贴图", "貼圖"},
    {"sortByDate", "Sort by date", "按时间排序", "按時間排序"},
    {"sortByPopularity", "Sort by popularity", "按热度排序", "按熱度排序"},
    {"marketTab", "Market", "贴图市场", "貼圖市場"},
    {"ownedTab", "Owned", "已收藏", "已收藏"},
    {"searchHint", "Search sticker packs", "搜索贴图包", "搜索貼圖包"},
    {"loadFailed", "Failed to load, tap to retry", "加载失败，点击重试", "載入失敗，點擊重試"},
    {"retry", "Retry", "重试", "重試"},
    {"noResults", "No results found", "没有找到结果", "未尋得"},
    {"noPacks", "No sticker packs", "暂无已收藏贴图包", "暫無已藏貼圖包"},
    {"removePack", "Remove pack", "移除贴图包", "移除貼圖包"},
    {"addPack", "Add pack", "添加贴图包", "添加貼圖包"},
    {"reorderFailed", "The new order could not be saved", "新的顺序未能保存", "新序未能存"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }
} // namespace

StickerMarketState::StickerMarketState(QObject *parent) : QObject(parent), m_market(this), m_owned(this)
{
    // sortTooltip and marketEmptyText are translated too but are notified by stateChanged, so a
    // language change has to emit both signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
    // Each start() restarts the single shot: changes at 0, 300 and 500 ms cause one load at about
    // 900 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDebounceMs);
    connect(&m_debounce, &Timer::timeout, this, &StickerMarketState::load);
}

StickerMarketState::~StickerMarketState() { m_disposed = true; }

QString StickerMarketState::sortTooltip() const
{
    // The tooltip names the order a click would switch to, not the current one: "usage" offers
    // sorting by date.
    return text(m_sortOrder == u"usage" ? "sortByDate" : "sortByPopularity");
}

void StickerMarketState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    m_debounce.start();
}

QString StickerMarketState::marketEmptyText() const
{
    // Trimmed as in loadNow, so a search of blanks counts as no search.
    return text(m_searchText.trimmed().isEmpty() ? "noPacks" : "noResults");
}

QVariantMap StickerMarketState::texts() const { return L10n::instance().texts(kTexts); }

QStringList StickerMarketState::ownedPackIds() const
{
    QStringList ids;
    for (const OwnedStickerPack &o : m_ownedPacks)
        ids.append(o.packId);
    return ids;
}

void StickerMarketState::load()
{
    if (!m_disposed)
        runDetached(loadNow(), QStringLiteral("StickerMarket.load"));
}

void StickerMarketState::submitSearch() { load(); }

void StickerMarketState::clearSearch()
{
    // The field is cleared directly because setSearchText would start the debounce; stopping the
    // timer keeps an earlier keystroke from causing a second load.
    m_searchText.clear();
    emit searchTextChanged();
    m_debounce.stop();
    load();
}

void StickerMarketState::toggleSort()
{
    m_sortOrder = m_sortOrder == u"usage" ? QStringLiteral("date") : QStringLiteral("usage");
    emit stateChanged();
    load();
}

void StickerMarketState::setOwned(const QString &packId, bool owned)
{
    if (!m_disposed)
        runDetached(changeOwnership(packId, owned), QStringLiteral("StickerMarket.setOwned"));
}

void StickerMarketState::reorderOwned(int oldIndex, int newIndex)
{
    if (m_disposed)
        return;
    const QList<OwnedStickerPack> moved = movedEntry(m_ownedPacks, oldIndex, newIndex);
    // A move that changes nothing is not saved and does not disturb a running load.
    if (moved == m_ownedPacks)
        return;
    m_moves.moved();
    // The move makes the running load's answer stale, and loadNow returns on a stale answer before
    // it clears the flag. Without this the page would stay in its loading state.
    if (m_loading) {
        m_loading = false;
        emit stateChanged();
    }
    // The rows change before the save starts, since ownedPackIds() reads the list that this call
    // replaces.
    setOwnedRows(moved);
    runDetached(saveOrder(ownedPackIds()), QStringLiteral("StickerMarket.reorderOwned"));
}

void StickerMarketState::dispose()
{
    m_disposed = true;
    m_debounce.stop();
}

QCoro::Task<void> StickerMarketState::loadNow()
{
    if (m_disposed)
        co_return;
    const quint64 ticket = m_moves.loadStarted();
    m_loading = true;
    m_failed = false;
    emit stateChanged();
    QPointer self(this);
    // Order and query are copied before the first wait, so the request matches the moment the load
    // began and needs no member of an object that may be gone by then.
    const QString order = m_sortOrder;
    const QString query = m_searchText.trimmed();
    // The market loads without a sign-in too; the owned list then stays empty.
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    std::optional<QList<StickerPack>> market;
    QList<OwnedStickerPack> owned;
    try {
        const QString base = co_await stickerBaseUrl();
        const Json reply = co_await api::getStickerMarket(base, order, query);
        market = api::marketPacks(reply);
        if (signedIn)
            owned = co_await MyStickerPacksNotifier::build(); // by the user's order
    } catch (...) {
        appLogger().error(QStringLiteral("Sticker market load failed"), currentFailureText());
        // A failure while fetching the owned packs also discards a market already received, so the
        // load fails as a whole rather than showing an empty collection.
        market.reset();
    }
    // A stale answer leaves m_loading alone: the newer load is still using it, or reorderOwned has
    // already cleared it.
    if (!self || !m_moves.loadAnswered(ticket) || m_disposed)
        co_return; // left, or a newer load or a move came since
    m_loading = false;
    if (!market) {
        m_failed = true;
        emit stateChanged();
        co_return;
    }
    QList<StickerPackRow> rows;
    for (const StickerPack &p : std::as_const(*market))
        rows.append({p.id, p, false});
    // The market rows go in first with owned false; setOwnedRows then sets the flags on the rows
    // it finds in the model.
    m_market.setRows(rows);
    setOwnedRows(owned);
    emit stateChanged();
}

QCoro::Task<void> StickerMarketState::changeOwnership(QString packId, bool owned)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    // Nothing is changed in the lists beforehand; both outcomes lead to a reload. An exception
    // skips it and leaves the coroutine.
    QPointer self(this);
    const bool done = co_await api::setStickerPackOwned(signedIn->uid, signedIn->password, packId, owned);
    Q_UNUSED(done); // the reload shows what the server holds
    if (self && !m_disposed)
        co_await loadNow();
}

QCoro::Task<void> StickerMarketState::saveOrder(QStringList packIds)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    QPointer self(this);
    bool saved = false;
    try {
        saved = co_await api::reorderOwnedStickerPacks(signedIn->uid, signedIn->password, packIds);
    } catch (...) {
        // An exception is logged and then treated like a refusal, because saved is still false.
        appLogger().warning(QStringLiteral("StickerMarket.reorderOwned failed"), currentFailureText());
    }
    if (!self || m_disposed)
        co_return;
    if (!saved)
        SnackbarService::instance().show(text("reorderFailed"));
    if (m_moves.loadAfterSave(saved))
        co_await loadNow(); // a refusal brings the server's order back
}

void StickerMarketState::setOwnedRows(const QList<OwnedStickerPack> &owned)
{
    m_ownedPacks = owned;
    QList<StickerPackRow> rows;
    for (const OwnedStickerPack &o : owned)
        rows.append({o.packId, o.pack, true});
    m_owned.setRows(rows);
    markOwnedInMarket();
}

void StickerMarketState::markOwnedInMarket()
{
    // With p2 owned and p1 and p2 in the market, p2 alone is flagged. Every flag is recomputed, so
    // a removed pack loses its mark.
    const QStringList ids = ownedPackIds();
    QList<StickerPackRow> rows = m_market.rows();
    for (StickerPackRow &r : rows)
        r.owned = ids.contains(r.pack.id);
    m_market.setRows(rows);
}

} // namespace pm
