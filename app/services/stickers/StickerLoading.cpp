// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerLoading.h"

#include "StickerApi.h"
#include "StickerCacheStore.h"
#include "core/Detached.h"
#include "core/Log.h"
#include "services/api/ClientIdentity.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"

#include <QPointer>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

namespace pm {

namespace {

constexpr qint64 kDownloadTimeoutMs = 15'000;

/// Holds one download slot until it goes out of scope, on success or failure alike.
class HeldSlot {
public:
    explicit HeldSlot(QPointer<StickerDownloadSlots> owner) : m_slots(std::move(owner)) {}
    HeldSlot(const HeldSlot &) = delete;
    HeldSlot &operator=(const HeldSlot &) = delete;
    ~HeldSlot()
    {
        if (m_slots)
            m_slots->release();
    }

private:
    QPointer<StickerDownloadSlots> m_slots; // a slot of slots that were since dropped is not given back
};

struct CacheRead {
    bool readFailed = false;
    std::shared_ptr<DecodedSticker> sticker;
};

QCoro::Task<QByteArray> download(QString url)
{
    const auto client = ClientIdentity::serverClient();
    client->setMaxBodyBytes(kMaxStickerBodyBytes);
    HttpResponse response;
    try {
        response = co_await client->send(QByteArray("GET"), QUrl(url), HttpHeaders{}, QByteArray(), kDownloadTimeoutMs);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("StickerLoading.download failed"), QString::fromUtf8(e.what()));
        throw StickerUnavailable();
    }
    if (response.status < 200 || response.status > 299)
        throw StickerUnavailable();
    co_return std::move(response.body);
}

} // namespace

// A waiter's promise is cancelled with it: its download goes on without a slot to give back.
StickerDownloadSlots::~StickerDownloadSlots() = default;

QCoro::Task<void> StickerDownloadSlots::acquire()
{
    if (m_inUse < kSlots) {
        ++m_inUse;
        co_return;
    }
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_waiters.push_back(waiter);
    QFuture<void> woken = waiter->future();
    co_await woken;
}

void StickerDownloadSlots::release()
{
    --m_inUse;
    if (m_waiters.empty())
        return;
    ++m_inUse; // on behalf of the first waiter
    const std::shared_ptr<QPromise<void>> next = m_waiters.front();
    m_waiters.pop_front();
    next->finish();
}

StickerMemoryCache::StickerMemoryCache() : m_cache(int(kBudgetBytes / 1024)) {}

QString StickerMemoryCache::keyOf(const QString &fileHash, QSize size)
{
    return QStringLiteral("%1@%2x%3").arg(fileHash).arg(size.width()).arg(size.height());
}

std::shared_ptr<DecodedSticker> StickerMemoryCache::find(const QString &fileHash, QSize size)
{
    const std::shared_ptr<DecodedSticker> *hit = m_cache.object(keyOf(fileHash, size));
    return hit ? *hit : nullptr;
}

void StickerMemoryCache::insert(const QString &fileHash, QSize size, std::shared_ptr<DecodedSticker> sticker)
{
    const qsizetype cost = std::max<qsizetype>(1, sticker->costBytes() / 1024);
    m_cache.insert(keyOf(fileHash, size), new std::shared_ptr<DecodedSticker>(std::move(sticker)), cost);
}

QCoro::Task<QString> stickerBaseUrl()
{
    if (const std::optional<SessionContext> session = AuthState::instance().sessionContext())
        co_return QString(session->baseUrl);
    co_return co_await PmApiClient::instance().baseUrl();
}

QCoro::Task<std::shared_ptr<DecodedSticker>> loadSticker(QString fileHash, QSize size)
{
    if (std::shared_ptr<DecodedSticker> hit = StickerMemoryCache::instance().find(fileHash, size))
        co_return hit;

    // The store may go while this waits (a reset at a test's end): looked at again after each wait.
    const QPointer<StickerCacheStore> store(&StickerCacheStore::instance());
    if (const std::optional<QString> path = store->cachedPath(fileHash)) {
        // Named futures: GCC 12 destroys a lambda's captures twice when it is built inside co_await.
        QFuture<CacheRead> reading = QtConcurrent::run([p = *path, size] {
            CacheRead out;
            std::optional<QByteArray> bytes = StickerCacheStore::readFile(p, kMaxStickerBodyBytes);
            if (!bytes) {
                out.readFailed = true;
                return out;
            }
            out.sticker = DecodedSticker::decode(StickerData::fromBytes(std::move(*bytes)), size);
            return out;
        });
        const CacheRead read = co_await reading;
        if (!store)
            throw StickerUnavailable();
        if (read.sticker) {
            StickerMemoryCache::instance().insert(fileHash, size, read.sticker);
            co_return read.sticker;
        }
        if (read.readFailed)
            throw StickerUnavailable();
        // It decoded once, or it would not have been kept: damaged since. Fetched once more.
        appLogger().warning(QStringLiteral("StickerLoading.load dropped a damaged cache file"), fileHash);
        store->remove(fileHash);
    }

    const QString base = co_await stickerBaseUrl();
    QByteArray body;
    {
        const QPointer<StickerDownloadSlots> owner(&StickerDownloadSlots::instance());
        co_await owner->acquire();
        if (!owner)
            throw StickerUnavailable(); // the slots went (a test's teardown) while it waited
        const HeldSlot slot(owner);
        body = co_await download(api::stickerUrl(base, fileHash));
    }
    QFuture<std::shared_ptr<DecodedSticker>> decoding = QtConcurrent::run(
        [body, size] { return DecodedSticker::decode(StickerData::fromBytes(body), size); });
    std::shared_ptr<DecodedSticker> sticker = co_await decoding;
    if (!sticker || !store)
        throw StickerUnavailable();
    runDetached(store->save(fileHash, std::move(body)), QStringLiteral("StickerCacheStore.save"));
    StickerMemoryCache::instance().insert(fileHash, size, sticker);
    co_return sticker;
}

} // namespace pm
