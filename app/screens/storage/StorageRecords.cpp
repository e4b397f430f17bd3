// SPDX-License-Identifier: GPL-3.0-or-later
#include "StorageRecords.h"

#include "core/Json.h"
#include "models/DateTimeFormat.h"
#include "screens/chat/serverfiles/ServerFiles.h"
#include "services/l10n/AppLocalizations.h"
#include "views/file/FileCardRules.h"

#include <QHash>

#include <cmath>

namespace pm {

// Turns the server's storage replies into quota figures and file rows, and hands the rows to a
// list view in portions. Numbers pass through lenientInteger, which gives none for what it can't
// read, so each caller picks its own fallback. storageRowsOf builds the rows and then sets their
// keys, since a key depends on the rows before it. The model holds the full list in m_all and
// shows the front part of it, which grows through fetchMore.
std::optional<qint64> lenientInteger(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // Converting a double outside the range of qint64 is undefined, so the bound sits a little
        // below 2^63, about 9.22e18.
        if (!std::isfinite(v) || std::abs(v) > 9.0e18)
            return std::nullopt;
        return qint64(v); // cut towards zero
    }
    if (it->is_string()) {
        bool ok = false;
        const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
        // Tried as a whole number first because a double is exact only up to 2^53:
        // "9007199254740993" would come back one lower.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        // Catches text such as "12.7", which gives 12, or "1e3", which gives 1000.
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v) && std::abs(v) <= 9.0e18)
            return qint64(v);
    }
    return std::nullopt;
}

StorageQuota StorageQuota::of(const std::optional<Json> &info)
{
    StorageQuota q;
    if (!info)
        return q;
    q.used = lenientInteger(*info, "used").value_or(0);
    // A missing or unreadable quota counts as unlimited, like a missing reply.
    q.quota = lenientInteger(*info, "quota").value_or(-1);
    return q;
}

// Not capped: 150 used of 100 gives 1.5. The test also keeps 0 and -1 from being divisors.
double StorageQuota::ratio() const { return quota >= 1 ? double(used) / double(quota) : 0.0; }

QString StorageQuota::percentText() const
{
    // A quota of 0 isn't unlimited: it shows "0.0%", though without a bar.
    if (unlimited())
        return QStringLiteral("--");
    return QString::number(ratio() * 100, 'f', 1) + QLatin1Char('%');
}

StorageFileRow StorageFileRow::fromJson(const Json &object)
{
    StorageFileRow row;
    // An element that is no object still becomes a row, so the row count matches the reply.
    if (!object.is_object()) {
        row.name = QStringLiteral("Unknown");
        row.attachment.fileName = row.name;
        return row;
    }
    row.hash = json::string(object, "hash").value_or(QString());
    const std::optional<QString> name = json::string(object, "file_name");
    // A blank name would leave the row without a title.
    row.name = name && !name->trimmed().isEmpty() ? *name : QStringLiteral("Unknown");
    row.size = lenientInteger(object, "size").value_or(0);
    row.refCount = lenientInteger(object, "ref_count").value_or(0);
    // Stays optional, so a missing time isn't mistaken for second 0 of 1970.
    row.uploadTime = lenientInteger(object, "upload_time");
    row.attachment = FileAttachmentInfo::fromJson(object);
    return row;
}

QString StorageFileRow::subtitle() const
{
    const std::optional<double> time = uploadTime ? std::optional<double>(double(*uploadTime)) : std::nullopt;
    return formatBytes(size) + QStringLiteral("  •  Ref: ") + QString::number(refCount) + QStringLiteral("  •  ")
        + formatEpochSeconds(time);
}

bool StorageFileRow::showsThumbnail() const
{
    return attachment.hasThumb && !hash.isEmpty() && attachment.effectiveMimeType().startsWith(QLatin1String("image/"));
}

QList<StorageFileRow> storageRowsOf(const Json &files)
{
    QList<StorageFileRow> rows;
    if (!files.is_array())
        return rows;
    rows.reserve(qsizetype(files.size()));
    QHash<QString, int> seen;
    for (const Json &element : files) {
        StorageFileRow row = StorageFileRow::fromJson(element);
        int &times = seen[row.hash];
        // Keys have to differ even when hashes repeat: a, a, a become "a", "a#1", "a#2", and rows
        // without a hash become "#0", "#1".
        row.key = times == 0 && !row.hash.isEmpty() ? row.hash : row.hash + QLatin1Char('#') + QString::number(times);
        ++times;
        rows << std::move(row);
    }
    return rows;
}

namespace {
QVariantMap attachmentMap(const StorageFileRow &r)
{
    // Works on a copy that takes the row's name, so the "Unknown" fallback reaches the attachment
    // as well.
    FileAttachmentInfo shown = r.attachment;
    shown.fileName = r.name;
    return attachmentToVariant(shown);
}
} // namespace

StorageFileModel::StorageFileModel(QObject *parent)
    : RecordListModel(
        {
            {HashRole, "hash", [](const StorageFileRow &r) { return QVariant(r.hash); }},
            {NameRole, "name", [](const StorageFileRow &r) { return QVariant(r.name); }},
            {SubtitleRole, "subtitle", [](const StorageFileRow &r) { return QVariant(r.subtitle()); }},
            {IconRole, "iconName", [](const StorageFileRow &r) { return QVariant(fileIconForName(r.name)); }},
            {AccentRole, "accent", [](const StorageFileRow &r) { return QVariant(fileAccentForName(r.name)); }},
            {ThumbnailRole, "showsThumbnail", [](const StorageFileRow &r) { return QVariant(r.showsThumbnail()); }},
            {AttachmentRole, "attachment", [](const StorageFileRow &r) { return QVariant(attachmentMap(r)); }},
        },
        [](const StorageFileRow &r) { return r.key; }, parent)
{}

void StorageFileModel::setAll(QList<StorageFileRow> rows)
{
    m_all = std::move(rows);
    // A reload keeps as many rows as were shown: with 400 shown, 450 new rows give 400 and 300
    // give 300, while an empty list starts with up to 200. count() has to be read before setRows
    // changes it.
    const qsizetype shown = std::min<qsizetype>(m_all.size(), std::max<qsizetype>(count(), kPageRows));
    setRows(m_all.mid(0, shown));
}

bool StorageFileModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && count() < m_all.size();
}

void StorageFileModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Starting at count() works because the shown rows are the front of m_all; with 400 of 450
    // shown, mid() gives the last 50.
    appendRecords(m_all.mid(count(), kPageRows));
}

} // namespace pm
