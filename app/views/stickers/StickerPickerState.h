// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerRowModels.h"
#include "services/stickers/StickerCollections.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// The recently used stickers of this device, newest first, keyed "recent-" + pack + "-" + sticker.
class RecentStickerModel : public RecordListModel<RecentSticker> {
public:
    explicit RecentStickerModel(QObject *parent = nullptr);
};

/// The sticker panel: the recent list, the owned packs (one selected, its stickers in the grid)
/// and a choice handed to the host through `picked`, recorded as recently used.
class StickerPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *recent READ recent CONSTANT)
    Q_PROPERTY(pm::ListModelBase *packs READ packs CONSTANT)
    Q_PROPERTY(pm::ListModelBase *stickers READ stickers CONSTANT)
    /// The selected pack, kept within the owned list (0 while it is empty).
    Q_PROPERTY(int selectedPack READ selectedPack WRITE setSelectedPack NOTIFY selectionChanged)
    /// "loading", "failed" or "ready", for the owned packs.
    Q_PROPERTY(QString packsStatus READ packsStatus NOTIFY packsStatusChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit StickerPickerState(QObject *parent = nullptr);

    [[nodiscard]] ListModelBase *recent() { return &m_recent; }
    [[nodiscard]] ListModelBase *packs() { return &m_packs; }
    [[nodiscard]] ListModelBase *stickers() { return &m_stickers; }
    [[nodiscard]] int selectedPack() const { return m_selected; }
    void setSelectedPack(int index);
    [[nodiscard]] QString packsStatus() const;
    [[nodiscard]] QVariantMap texts() const;

    /// A cell of the selected pack's grid.
    Q_INVOKABLE void pickSticker(int row);
    /// A recent cell: the first owned pack of that prefix holding that slug, once the owned list
    /// is known; nothing when none does.
    Q_INVOKABLE void pickRecent(int row);
    Q_INVOKABLE void retryPacks();
    Q_INVOKABLE void retryRecent();

signals:
    void selectionChanged();
    void packsStatusChanged();
    void textsChanged();
    /// The host inserts ":" + packPrefix + "+" + slug + ":".
    void picked(const QString &packPrefix, const QString &slug, const QString &packId, const QString &stickerId);

private:
    void choose(const StickerPack &pack, const Sticker &sticker);
    void resolveRecent(const RecentSticker &entry);
    void refreshPacks();
    void refreshRecent();
    void showSelectedStickers();

    RecentStickerModel m_recent;
    StickerPackListModel m_packs;
    StickerCellModel m_stickers;
    int m_selected = 0;
    std::optional<RecentSticker> m_pendingRecent; // tapped while the owned packs load
};

} // namespace pm
