// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageProvider.h"

#include "ImageDecode.h"
#include "core/Detached.h"
#include "services/transfer/FileCacheService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QQmlEngine>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace pm::media {

namespace {

// Serves pictures to QML by an id of a kind and an encoded target: a web address, a local file or
// bytes held in memory. requestImageResponse returns a response at once and queues the work; web
// pictures pass through the file cache on the UI thread, and decoding runs in a pool of its own. A
// ResponseSlot shared by the response and its load carries the result back, even when the response
// is destroyed first. Failures are kept in a table under the same id, so views can ask for the
// reason by source URL.
class PendingImage;

/// The last failure of each source, for the views: a bounded table, emptied when full.
struct FailureTable {
    static constexpr qsizetype kMaxEntries = 1024;
    QMutex mutex;
    // Both tables have the same keys: they are filled, emptied and trimmed together under the
    // mutex.
    QHash<QString, DecodedImage::Failure> kinds;
    QHash<QString, QString> errors;
    void record(const QString &id, const DecodedImage &decoded)
    {
        const QMutexLocker lock(&mutex);
        // A later success clears the old failure, so a view does not go on reporting it.
        if (decoded.failure == DecodedImage::Failure::none && decoded.error.isEmpty()) {
            kinds.remove(id);
            errors.remove(id);
            return;
        }
        if (kinds.size() >= kMaxEntries) {
            kinds.clear();
            errors.clear();
        }
        kinds.insert(id, decoded.failure);
        errors.insert(id, decoded.error);
    }
};

FailureTable &failures()
{
    static FailureTable table;
    return table;
}

QString idOf(const QUrl &source)
{
    return source.toString().mid(QStringLiteral("image://%1/").arg(QLatin1String(ImageProvider::kId)).size());
}

/// Where a load leaves its result; the response may be gone (the engine went) before it ends.
struct ResponseSlot {
    QString id;
    QMutex mutex;
    // Not owned; guarded by mutex, and null once the response is destroyed or has finished.
    PendingImage *response = nullptr;
    // Atomic because cancel sets it without taking the mutex, while a worker may be reading it.
    std::atomic<bool> cancelled = false;
    void finish(DecodedImage decoded);
};

class PendingImage : public QQuickImageResponse {
public:
    explicit PendingImage(std::shared_ptr<ResponseSlot> slot) : m_slot(std::move(slot)) { m_slot->response = this; }
    ~PendingImage() override
    {
        // Destruction waits here for a finish in progress; a later finish finds null and does not
        // touch the dead object.
        const QMutexLocker lock(&m_slot->mutex);
        m_slot->response = nullptr;
    }
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    // Just raises a flag: the load still runs to finish, which emits finished for a cancelled
    // response as well.
    void cancel() override { m_slot->cancelled = true; }

    // Set once, under the slot's lock, just before finished.
    QImage m_image;
    QString m_error;

private:
    std::shared_ptr<ResponseSlot> m_slot;
};

void ResponseSlot::finish(DecodedImage decoded)
{
    // A cancelled load (the view asked again at another size) must not overwrite what the live one found.
    if (!cancelled)
        failures().record(id, decoded);
    const QMutexLocker lock(&mutex);
    if (!response)
        return;
    // QML learns of a failure from a non-empty error string, so a null image must not go out
    // without one.
    if (decoded.image.isNull() && decoded.error.isEmpty())
        decoded.error = QStringLiteral("image could not be loaded");
    response->m_image = std::move(decoded.image);
    response->m_error = std::move(decoded.error);
    // Finished exactly once: Qt deletes the response after it (a cancelled one too).
    emit response->finished();
    // Makes a second call of finish return at the check above instead of emitting again.
    response = nullptr;
}

QThreadPool &decodePool()
{
    static QThreadPool *pool = [] {
        // The pool is never deleted, so no destructor waits for running decodes at exit. It gets
        // half the ideal thread count but at least two: 8 gives 4, 1 gives 2.
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

void startOnWorker(std::shared_ptr<ResponseSlot> slot, std::function<DecodedImage()> decode)
{
    decodePool().start([slot = std::move(slot), decode = std::move(decode)] {
        // Tested when the task gets its turn, so a load cancelled while waiting in the queue skips
        // its decode but still finishes.
        if (slot->cancelled) {
            slot->finish(DecodedImage{{}, DecodedImage::Failure::unreadable, QStringLiteral("cancelled")});
            return;
        }
        slot->finish(decode());
    });
}

// The parameters are taken by value because they must live in the coroutine across each wait; the
// shared slot outlives the response if need be.
QCoro::Task<void> loadThroughCache(std::shared_ptr<ResponseSlot> slot, QString url, QSize hint)
{
    QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(url);
    const std::optional<QString> path = co_await std::move(fetching);
    // A failed download with a running cache manager is not tried again; it goes straight to the
    // error below.
    if (!path && !FileCacheService::instance().existingManager()) {
        // The cache could not start: the picture loads all the same, only not kept.
        QCoro::Task<std::optional<QByteArray>> fetchingUncached = FileCacheService::instance().fetchUncached(url);
        const std::optional<QByteArray> bytes = co_await std::move(fetchingUncached);
        if (bytes) {
            startOnWorker(slot, [body = *bytes, hint] { return decodeImageBytes(body, hint); });
            co_return;
        }
    }
    if (!path) {
        slot->finish(
            DecodedImage{{}, DecodedImage::Failure::unreadable, QStringLiteral("image could not be downloaded")});
        co_return;
    }
    startOnWorker(slot, [file = *path, hint] { return decodeImageFile(file, hint); });
}

bool isWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("https://")) || url.startsWith(QLatin1String("http://"));
}

QString encoded(const QString &text)
{
    // The URL-safe alphabet has no slash, so a whole address or path fits in one segment after the
    // kind.
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString decoded(QStringView text)
{
    // Malformed text gives an empty target, which is neither a web address nor an absolute path,
    // and as a number is key 0, which the bytes table never hands out.
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return result ? QString::fromUtf8(*result) : QString();
}

struct BytesTable {
    QMutex mutex;
    QHash<quint64, QByteArray> bytes;
    quint64 next = 0;
};

BytesTable &bytesTable()
{
    static BytesTable table;
    return table;
}

} // namespace

QQuickImageResponse *ImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // The work starts from the caller's event loop, once it has connected to finished.
    const auto decodeOnWorker = [](std::shared_ptr<ResponseSlot> slot, PendingImage *response,
                                   std::function<DecodedImage()> decode) {
        // The response is the context object: if it is destroyed before the queued call runs, the
        // call is dropped and nothing is decoded.
        QMetaObject::invokeMethod(
            response, [slot = std::move(slot), decode = std::move(decode)] { startOnWorker(slot, decode); },
            Qt::QueuedConnection);
    };
    auto slot = std::make_shared<ResponseSlot>();
    slot->id = id;
    auto *response = new PendingImage(slot);
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Without a slash, left(-1) returns the entire id, so kind is the full text and target stays
    // empty.
    const QString kind = id.left(slash);
    const QString target = slash < 0 ? QString() : decoded(QStringView(id).mid(slash + 1));
    // A side the view leaves unset may arrive as -1; 0 means unbounded to the decoder.
    const QSize hint(std::max(0, requestedSize.width()), std::max(0, requestedSize.height()));

    if (kind == QLatin1String("net") && isWebAddress(target)) {
        // The file cache lives on the UI thread; this runs on the engine's loader thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [slot, target, hint] {
                runDetached(loadThroughCache(slot, target, hint), QStringLiteral("ImageProvider.load"));
            },
            Qt::QueuedConnection);
    } else if (kind == QLatin1String("file") && target.startsWith(QLatin1Char('/'))) {
        decodeOnWorker(slot, response, [target, hint] {
            // Regular files only: a device or a folder is never opened as a picture.
            const QFileInfo info(target);
            if (!info.isFile())
                return DecodedImage{{}, DecodedImage::Failure::unreadable, QStringLiteral("no image file")};
            return decodeImageFile(target, hint);
        });
    } else if (kind == QLatin1String("mem")) {
        // Looked up now rather than on the worker: the shared copy stays valid if the ImageBytes
        // holder lets go before the decode starts.
        const QByteArray bytes = ImageBytes::lookUp(target.toULongLong());
        decodeOnWorker(slot, response, [bytes, hint] {
            return bytes.isEmpty()
                ? DecodedImage{{}, DecodedImage::Failure::unreadable, QStringLiteral("no image bytes")}
                : decodeImageBytes(bytes, hint);
        });
    } else {
        // Even an unknown source answers through the queue, so finished is not emitted before the
        // caller has connected.
        decodeOnWorker(slot, response, [] {
            return DecodedImage{{}, DecodedImage::Failure::unreadable, QStringLiteral("unknown image source")};
        });
    }
    return response;
}

void ImageProvider::install(QQmlEngine &engine)
{
    // The engine owns the provider it is given; the check lets install be called again without
    // replacing it.
    if (!engine.imageProvider(QString::fromLatin1(kId)))
        engine.addImageProvider(QString::fromLatin1(kId), new ImageProvider);
}

QUrl ImageProvider::networkSource(const QString &url)
{
    return QUrl(QStringLiteral("image://%1/net/%2").arg(QLatin1String(kId), encoded(url)));
}

QUrl ImageProvider::fileSource(const QString &path)
{
    return QUrl(QStringLiteral("image://%1/file/%2").arg(QLatin1String(kId), encoded(path)));
}

QUrl ImageProvider::bytesSource(quint64 key)
{
    return QUrl(QStringLiteral("image://%1/mem/%2").arg(QLatin1String(kId), encoded(QString::number(key))));
}

QString ImageProvider::failureOf(const QUrl &source)
{
    FailureTable &table = failures();
    const QMutexLocker lock(&table.mutex);
    // Empty when nothing is recorded, which also happens after the full table was cleared.
    return table.errors.value(idOf(source));
}

bool ImageProvider::refusedAsOversized(const QUrl &source)
{
    FailureTable &table = failures();
    const QMutexLocker lock(&table.mutex);
    return table.kinds.value(idOf(source), DecodedImage::Failure::none) == DecodedImage::Failure::oversized;
}

ImageBytes::ImageBytes(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    BytesTable &table = bytesTable();
    const QMutexLocker lock(&table.mutex);
    // Counting starts at 1, which leaves 0 to mean "holds nothing", and a released key is not
    // given out again.
    m_key = ++table.next;
    table.bytes.insert(m_key, std::move(bytes));
}

ImageBytes::~ImageBytes() { release(); }

// Taking the key leaves 0 behind, so the moved-from object's destructor removes nothing.
ImageBytes::ImageBytes(ImageBytes &&other) noexcept : m_key(std::exchange(other.m_key, 0)) {}

ImageBytes &ImageBytes::operator=(ImageBytes &&other) noexcept
{
    if (this != &other) {
        // The bytes held so far have to leave the table before their key is overwritten, or
        // nothing could remove them later.
        release();
        m_key = std::exchange(other.m_key, 0);
    }
    return *this;
}

void ImageBytes::release()
{
    if (!m_key)
        return;
    BytesTable &table = bytesTable();
    const QMutexLocker lock(&table.mutex);
    // Zeroing the key in the same step makes a repeated release harmless.
    table.bytes.remove(std::exchange(m_key, 0));
}

QByteArray ImageBytes::lookUp(quint64 key)
{
    BytesTable &table = bytesTable();
    const QMutexLocker lock(&table.mutex);
    // Returns a shared copy made under the lock, or an empty array for an unknown or released key.
    return table.bytes.value(key);
}

qsizetype ImageBytes::heldCount()
{
    BytesTable &table = bytesTable();
    const QMutexLocker lock(&table.mutex);
    return table.bytes.size();
}

} // namespace pm::media
