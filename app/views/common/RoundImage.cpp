// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundImage.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "services/api/PmHttpClient.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

namespace pm {

namespace {

// Avatars are small: a larger reply is not an avatar.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

QImage decode(QIODevice *device, QSize box)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize scaled = coverDecodeSize(reader.size(), box);
    if (scaled.isValid() && scaled != reader.size())
        reader.setScaledSize(scaled);
    return reader.read();
}

QImage decodeFile(const QString &path, QSize box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(&file, box);
}

QString localPath(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

// A failure without an answer (the server out of reach) is asked again after this long, so a
// list of avatars does not ask once per row while it lasts.
constexpr qint64 kUnansweredRetryMs = 60'000;

/// Addresses whose fetch failed. One the server refused stays refused while the cache manager
/// lives: rows that come and go would otherwise ask for it again each time.
struct RefusedAddresses {
    const FileCacheManager *manager = nullptr;
    struct Failure {
        QString error;
        qint64 retryAtMs = 0; // 0: not again while the cache lives
        bool reported = false;
    };
    QHash<QString, Failure> failures;
};

RefusedAddresses &refused()
{
    static RefusedAddresses table;
    return table;
}

struct Fetched {
    std::optional<QString> file;
    QString error;
};

/// Whether a failure of url is still to be reported: once per remembered failure, so the rows that
/// shared one download, and those that meet the refusal later, report it once between them.
bool takeReport(const QString &url)
{
    const auto it = refused().failures.find(url);
    if (it == refused().failures.end())
        return true;
    return !std::exchange(it->reported, true);
}

QCoro::Task<Fetched> fetchThroughCache(QString url)
{
    FileCacheManager *manager = co_await FileCacheService::instance().cacheManager();
    if (!manager) {
        // No cache to remember anything in: whatever the service does without one.
        QCoro::Task<std::optional<QString>> fetching = FileCacheService::instance().getFile(url);
        const std::optional<QString> file = co_await std::move(fetching);
        co_return Fetched{file, file ? QString() : QStringLiteral("the file cache is not available")};
    }
    RefusedAddresses &table = refused();
    if (table.manager != manager) {
        table.manager = manager;
        table.failures.clear();
    }
    if (const auto it = table.failures.constFind(url); it != table.failures.constEnd()) {
        if (it->retryAtMs == 0 || Clock::current().elapsedMs() < it->retryAtMs)
            co_return Fetched{std::nullopt, it->error};
        table.failures.erase(it);
    }
    QString error;
    bool answered = false;
    try {
        QCoro::Task<QString> fetching = manager->getFile(url, false);
        const QString path = co_await std::move(fetching);
        co_return Fetched{path, {}};
    } catch (const HttpFailure &failure) {
        error = QString::fromStdString(failure.what());
        answered = error.startsWith(QLatin1String("HTTP status "));
    } catch (const std::exception &failure) {
        error = QString::fromStdString(failure.what());
    } catch (...) {
        error = QStringLiteral("unknown failure");
    }
    // Rows that asked together shared one download: the first to hear of its failure records it.
    // The manager may have gone meanwhile (a sign-out); then nothing is kept.
    RefusedAddresses &now = refused();
    if (!now.failures.contains(url) && now.manager == manager
        && FileCacheService::instance().existingManager() == manager)
        now.failures.insert(
            url, RefusedAddresses::Failure{error, answered ? 0 : Clock::current().elapsedMs() + kUnansweredRetryMs});
    co_return Fetched{std::nullopt, error};
}

} // namespace

void RoundImage::forgetRefusedAddresses()
{
    refused().failures.clear();
    refused().manager = nullptr;
}

QSize coverDecodeSize(QSize original, QSize box)
{
    if (!original.isValid() || original.isEmpty() || !box.isValid() || box.isEmpty())
        return original;
    const double scale = std::max(double(box.width()) / original.width(), double(box.height()) / original.height());
    if (scale >= 1.0)
        return original;
    return {std::max(1, int(std::lround(original.width() * scale))),
            std::max(1, int(std::lround(original.height() * scale)))};
}

RoundImage::RoundImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::dataSavingMode.key && m_withheld)
            reload();
    });
}

void RoundImage::setFailureLabel(const QString &label)
{
    if (label == m_failureLabel)
        return;
    m_failureLabel = label;
    emit failureLabelChanged();
}

void RoundImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void RoundImage::setSourceSize(const QSize &size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    emit sourceChanged();
    reload();
}

void RoundImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RoundImage::setStatus(Status status, const QString &error)
{
    if (status == m_status && error == m_error)
        return;
    m_status = status;
    m_error = error;
    emit statusChanged();
}

void RoundImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    reload();
}

void RoundImage::reload()
{
    // Once all of its properties are set: a source and then a size would load twice.
    if (!isComponentComplete())
        return;
    // A newer source wins over a load still running for an older one.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_withheld = false;
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    setStatus(Loading);
    load(m_source, m_sourceSize, generation);
}

QCoro::Task<void> RoundImage::load(QUrl source, QSize box, quint64 generation)
{
    QPointer<RoundImage> self(this);
    QImage image;
    QString error;
    QString refusedUrl; // a web address whose failure is reported once
    bool offServer = false;
    const QString path = localPath(source);
    if (!path.isEmpty()) {
        image = co_await QtConcurrent::run(decodeFile, path, box);
    } else if (source.scheme() == QLatin1String("http") || source.scheme() == QLatin1String("https")) {
        const QString url = source.toString(QUrl::FullyEncoded);
        if (!MediaAddressRule::instance().allows(source)) {
            error = QStringLiteral("not an address of the server");
            offServer = true; // withheld by the rule, not a failure to report
        } else if (SettingsStore::instance().get(settings::dataSavingMode)) {
            // Data saving: only what the cache already holds; the disc waits otherwise.
            QCoro::Task<std::optional<QString>> reading = FileCacheService::instance().readCachedFile(url);
            const std::optional<QString> cached = co_await std::move(reading);
            if (!self || generation != m_generation)
                co_return;
            if (!cached) {
                m_withheld = true;
                setStatus(Null);
                co_return;
            }
            if (QFileInfo(*cached).size() <= kMaxImageBytes)
                image = co_await QtConcurrent::run(decodeFile, *cached, box);
        } else {
            // Through the image pipeline's file cache, as the program's own request; the engine
            // fetches nothing itself.
            QCoro::Task<Fetched> fetching = fetchThroughCache(url);
            const Fetched got = co_await std::move(fetching);
            if (!self || generation != m_generation)
                co_return;
            error = got.error;
            refusedUrl = url;
            if (got.file) {
                if (QFileInfo(*got.file).size() <= kMaxImageBytes)
                    image = co_await QtConcurrent::run(decodeFile, *got.file, box);
                else
                    error = QStringLiteral("the picture is too large");
            }
        }
    } else {
        error = QStringLiteral("unsupported address");
    }
    if (!self || generation != m_generation)
        co_return;
    if (image.isNull()) {
        if (error.isEmpty())
            error = QStringLiteral("the picture could not be decoded");
        // A refusal that many rows meet is logged once.
        if (!offServer && !m_failureLabel.isEmpty() && (refusedUrl.isEmpty() || takeReport(refusedUrl)))
            appLogger().warning(QStringLiteral("Avatar load failed for ") + m_failureLabel + QStringLiteral(": ")
                                + error);
        else
            appLogger().debug(QStringLiteral("RoundImage: could not load the image"),
                              source.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        setStatus(Error, error);
        co_return;
    }
    m_image = image;
    setStatus(Ready);
    update();
}

void RoundImage::paint(QPainter *painter)
{
    const QRectF disc = boundingRect();
    if (disc.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(disc);
    if (m_image.isNull())
        return;
    // Cover the disc with the image, centred, keeping its aspect ratio.
    const double scale = std::max(disc.width() / m_image.width(), disc.height() / m_image.height());
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QPointF origin(disc.center().x() - drawn.width() / 2, disc.center().y() - drawn.height() / 2);
    QBrush brush(m_image);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale));
    painter->setBrush(brush);
    painter->drawEllipse(disc);
}

} // namespace pm
