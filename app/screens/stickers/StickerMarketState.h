// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListMoveGuard.h"

#include "core/Clock.h"
#include "views/stickers/StickerRowModels.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

/// "/stickers": one page of the server's market (by popularity or date, optionally searched) and
/// the user's own collection in its stored order, with adding, removing and reordering packs.
/// Only the newest load's answer is shown, so a late reply of an older search never replaces it.
class StickerMarketState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *market READ market CONSTANT)
    Q_PROPERTY(pm::ListModelBase *owned READ owned CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    /// "usage" or "date".
    Q_PROPERTY(QString sortOrder READ sortOrder NOTIFY stateChanged)
    Q_PROPERTY(QString sortTooltip READ sortTooltip NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString marketEmptyText READ marketEmptyText NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kSearchDebounceMs = 400;

    explicit StickerMarketState(QObject *parent = nullptr);
    ~StickerMarketState() override;

    [[nodiscard]] ListModelBase *market() { return &m_market; }
    [[nodiscard]] ListModelBase *owned() { return &m_owned; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QString sortOrder() const { return m_sortOrder; }
    [[nodiscard]] QString sortTooltip() const;
    [[nodiscard]] QString searchText() const { return m_searchText; }
    /// Every change waits 400 ms for the next one before it loads.
    void setSearchText(const QString &text);
    [[nodiscard]] QString marketEmptyText() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QStringList ownedPackIds() const;

    /// Both lists again; the answer of a newer load replaces this one's.
    Q_INVOKABLE void load();
    /// Enter in the search bar: loads at once.
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void toggleSort();
    /// Adds the pack to the collection or removes it, then loads what the server holds.
    Q_INVOKABLE void setOwned(const QString &packId, bool owned);
    /// One owned pack moved (newIndex counted before it is taken out); a move the server does
    /// not confirm reloads the server's order and says so.
    Q_INVOKABLE void reorderOwned(int oldIndex, int newIndex);
    /// The screen goes: nothing it started changes anything any more.
    Q_INVOKABLE void dispose();

    QCoro::Task<void> loadNow();
    QCoro::Task<void> changeOwnership(QString packId, bool owned);
    QCoro::Task<void> saveOrder(QStringList packIds);

signals:
    void stateChanged();
    void searchTextChanged();
    void textsChanged();

private:
    void setOwnedRows(const QList<OwnedStickerPack> &owned);
    void markOwnedInMarket();

    StickerPackListModel m_market;
    StickerPackListModel m_owned;
    QList<OwnedStickerPack> m_ownedPacks;
    bool m_loading = true;
    bool m_failed = false;
    bool m_disposed = false;
    QString m_sortOrder = QStringLiteral("usage");
    QString m_searchText;
    ListMoveGuard m_moves;
    Timer m_debounce;
};

} // namespace pm
