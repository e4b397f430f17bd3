// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StickerRecords.h"
#include "core/JsonFwd.h"
#include "core/Service.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// One recently used sticker, as the preference "recent_stickers" stores it (seven texts).
struct RecentSticker {
    QString packId;
    QString packPrefix;
    QString stickerId;
    QString stickerSlug;
    QString fileHash;
    QString fileType;
    qint64 lastUsedMs = 0; // local time of the use

    /// nullopt unless the value is an object whose seven members are texts and whose
    /// "lastUsed" is a date and time.
    [[nodiscard]] static std::optional<RecentSticker> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const RecentSticker &) const = default;
};

/// The recent list: at most 30, newest first, one per pack and sticker id. Stored on this
/// device only, for whichever account is signed in.
class RecentStickersNotifier : public QObject, public Service<RecentStickersNotifier> {
    Q_OBJECT
    friend class Service<RecentStickersNotifier>;
    RecentStickersNotifier() = default;

public:
    static constexpr int kMaxRecent = 30;

    /// The published list, loaded from the preference on first use.
    [[nodiscard]] const QList<RecentSticker> &recent();
    /// Reads the stored list; any fault (no store, no JSON, one bad entry) gives an empty list.
    [[nodiscard]] static QList<RecentSticker> load();
    /// Records a use: the entry first, an older one of the same pair dropped, 30 kept; the list
    /// is published before it is written.
    void add(const StickerPack &pack, const Sticker &sticker);
    /// Writes the stored form; a failure is ignored (the shown list stays).
    static void save(const QList<RecentSticker> &list);
    /// The picker's retry: read the stored list again.
    void reload();

signals:
    void changed();

private:
    std::optional<QList<RecentSticker>> m_value;
};

/// The signed-in user's own packs, sorted by their order, fetched on first use and again after
/// every change of the session. Signed out it is empty and nothing is asked.
class MyStickerPacksNotifier : public QObject, public Service<MyStickerPacksNotifier> {
    Q_OBJECT
    friend class Service<MyStickerPacksNotifier>;
    MyStickerPacksNotifier();

public:
    enum class Status { idle, loading, ready, failed };

    [[nodiscard]] Status status() const { return m_status; }
    /// The last list fetched (kept through a failed fetch).
    [[nodiscard]] const QList<OwnedStickerPack> &packs() const { return m_packs; }
    [[nodiscard]] const QString &error() const { return m_error; }
    /// Starts the first fetch; later calls do nothing until the session changes.
    void ensureLoaded();
    /// The picker's retry: loading, then fetched again.
    void reload();
    /// One fetch: empty when signed out, else the user's packs sorted by order. Throws what the
    /// reply reading throws.
    static QCoro::Task<QList<OwnedStickerPack>> build();

signals:
    void changed();

private:
    QCoro::Task<void> fetch();
    Status m_status = Status::idle;
    QList<OwnedStickerPack> m_packs;
    QString m_error;
    quint64 m_generation = 0;
    bool m_used = false;
};

} // namespace pm
