// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageOpenState.h"

#include "core/Detached.h"
#include "services/media/ExifReader.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace pm {

namespace {

// Reads a picture's EXIF fields in a detached coroutine and hands them over with exifRead; held
// bytes come first, then a local path, while a web address or no source at all yields an empty map
// without reading.
bool isWebAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"));
}

} // namespace

void ImageOpenState::open(const QByteArray &bytes, const QString &localPath)
{
    if (m_reading)
        return;
    m_reading = true;
    emit readingChanged();
    // The lambda captures nothing: it dies when open() returns, while its parameters are copied
    // into the coroutine and live on.
    auto reading = [](QPointer<ImageOpenState> self, QByteArray held, QString path) -> QCoro::Task<void> {
        QVariantMap exif;
        if (!held.isEmpty()) {
            QCoro::Task<QVariantMap> fromBytes = media::readExifAsync(std::move(held));
            exif = co_await std::move(fromBytes);
        } else if (!path.isEmpty() && !isWebAddress(path)) {
            QCoro::Task<QVariantMap> fromFile = media::readExifOfFile(std::move(path));
            exif = co_await std::move(fromFile);
        }
        // The bubble may have gone while the fields were read: then nothing opens.
        if (!self)
            co_return;
        // Cleared before exifRead, so a handler may call open() again.
        self->m_reading = false;
        emit self->readingChanged();
        emit self->exifRead(exif);
    };
    runDetached(reading(QPointer(this), bytes, localPath), QStringLiteral("MessageBubble.openImage"));
}

} // namespace pm
