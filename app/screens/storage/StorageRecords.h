// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "core/RecordListModel.h"
#include "models/FileAttachmentInfo.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// A number read leniently: a JSON number cut to an integer, or text that holds one; none else.
[[nodiscard]] std::optional<qint64> lenientInteger(const Json &object, std::string_view key);

/// What the quota header shows of a get_storage_info reply.
struct StorageQuota {
    qint64 used = 0;
    qint64 quota = -1; // -1: unlimited

    [[nodiscard]] static StorageQuota of(const std::optional<Json> &info);
    [[nodiscard]] bool unlimited() const { return quota == -1; }
    /// used / quota for a quota of at least 1, else 0.
    [[nodiscard]] double ratio() const;
    /// "--" when unlimited, else the percentage with one decimal and "%".
    [[nodiscard]] QString percentText() const;
    [[nodiscard]] bool showsBar() const { return quota > 0; }
    /// Past 90 % the bar turns to the error colour.
    [[nodiscard]] bool nearlyFull() const { return ratio() > 0.9; }
};

/// One of the user's uploads as its row shows it.
struct StorageFileRow {
    QString key; // the hash, with "#n" for its n-th repeat in one reply
    QString hash;
    QString name; // "Unknown" without one
    qint64 size = 0;
    qint64 refCount = 0;
    std::optional<qint64> uploadTime; // Unix seconds
    FileAttachmentInfo attachment;

    /// Never fails: members of another type read as missing.
    [[nodiscard]] static StorageFileRow fromJson(const Json &object);
    /// "<size>  •  Ref: <n>  •  <time>".
    [[nodiscard]] QString subtitle() const;
    /// The server has a thumbnail of this image.
    [[nodiscard]] bool showsThumbnail() const;
    bool operator==(const StorageFileRow &) const = default;
};

/// The rows of a get_user_files reply (an array; anything else gives none), in the server's order.
[[nodiscard]] QList<StorageFileRow> storageRowsOf(const Json &files);

/// The page's list: every loaded file, shown a page at a time as the view scrolls.
class StorageFileModel : public RecordListModel<StorageFileRow> {
public:
    enum Role {
        HashRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        IconRole,
        AccentRole,
        ThumbnailRole,
        AttachmentRole,
    };
    static constexpr int kPageRows = 200;

    explicit StorageFileModel(QObject *parent = nullptr);

    /// The loaded list: the rows already shown are matched by hash, at least a page is shown.
    void setAll(QList<StorageFileRow> rows);
    [[nodiscard]] qsizetype loadedCount() const { return m_all.size(); }

    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QList<StorageFileRow> m_all;
};

} // namespace pm
