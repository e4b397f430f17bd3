// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupAvatarFile.h"

#include "services/media/ImageDecode.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace pm {

namespace {
// Enough to prove the picture decodes without holding it at full size.
const QSize kProbeSize(64, 64);
} // namespace

std::optional<QByteArray> readGroupAvatarFileNow(const QString &path, std::optional<qint64> limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || (limit && *limit >= 0 && info.size() > *limit))
        return std::nullopt;
    if (media::decodeImageFile(path, kProbeSize).image.isNull())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since it was looked at: read no more than the limit allows.
    const qint64 cap = limit && *limit >= 0 ? *limit : info.size();
    QByteArray bytes = file.read(cap + 1);
    if (bytes.isEmpty() || bytes.size() > cap)
        return std::nullopt;
    return bytes;
}

QCoro::Task<std::optional<QByteArray>> readGroupAvatarFile(QString path, std::optional<qint64> limit)
{
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(
        [p = std::move(path), limit] { return readGroupAvatarFileNow(p, limit); });
    const std::optional<QByteArray> bytes = co_await reading;
    co_return bytes;
}

} // namespace pm
