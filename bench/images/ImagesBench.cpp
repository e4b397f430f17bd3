// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures decoded to their laid-out size, and the image viewer paging through a gallery:
//   images_bench [--photos=500] [--rounds=3] [--pages=200]
// 1. 4000 x 3000 JPEGs served by the fake server and kept by the file cache, decoded through the
//    image provider to a 300 x 225 layout at ratio 2, one at a time, against bare QImageReader
//    scaled reads of the same cached files, rounds interleaved. Goal: at most 1.2x the bare reads.
// 2. The viewer paging through a gallery of such pictures: the most full-size decodes alive at
//    once (goal: at most three) and the peak RSS.
#include "AppMain.h"
#include "BenchStats.h"
#include "BenchWait.h"
#include "FakeServer.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "endpoints/FileEndpoints.h"
#include "services/media/ImageGallery.h"
#include "services/media/ImageProvider.h"
#include "services/transfer/FileCacheService.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/images/ImageLightboxState.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pm;

namespace {

/// A photo-like 4000 x 3000 JPEG: gradients under noise, so the decoder has real work.
QByteArray makePhoto(quint32 seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    // The seed fixes both hues and the noise, so a seed gives the same picture in each run. Seed 3
    // shades from hue 3 to hue 21; the unsigned product may wrap without harm.
    gradient.setColorAt(0, QColor::fromHsv(int(seed % 360), 160, 220));
    gradient.setColorAt(1, QColor::fromHsv(int((seed * 7) % 360), 200, 90));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(seed);
    for (int i = 0; i < 4000; ++i) {
        // fromRgb ignores the alpha byte of the random value, so the outlines are opaque.
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawEllipse(QPoint(int(random.bounded(4000)), int(random.bounded(3000))), 30, 20);
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QImage viaProvider(const QUrl &source, QSize hint)
{
    media::ImageProvider provider;
    const QString id = source.toString().mid(QStringLiteral("image://pmimage/").size());
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, hint));
    QEventLoop loop;
    QObject::connect(response.get(), &QQuickImageResponse::finished, &loop, &QEventLoop::quit);
    loop.exec();
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    // Without a factory the result is a null image, whose size of 0 x 0 fails the caller's size
    // check.
    return factory ? factory->image() : QImage();
}

QImage bareRead(const QString &path, QSize hint)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Set before read() so that the JPEG decoder can scale while it decodes. 4000 x 3000 fitted
    // into 600 x 450 is exactly 600 x 450, the size main checks for.
    reader.setScaledSize(size.scaled(hint, Qt::KeepAspectRatio));
    return reader.read();
}

// The high-water mark of the whole process, in KiB on Linux. It never falls, so the figure printed
// after the paging also covers the decode rounds before it.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Every item below root in the visual tree with that objectName.
void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    // Walks childItems, the visual tree, since an item that a view creates need not be a QObject
    // child of the item it is shown in.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            out.append(child);
        collect(child, name, out);
    }
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collect(root, name, out);
    return out;
}

/// Pages the viewer through the gallery; the most pages holding a decoded picture at once.
int pageThrough(const GalleryImageList &gallery, int pages)
{
    QQuickView view;
    // Import paths and initial properties have to be in place before setSource, which loads the
    // QML and builds the viewer at once.
    addQmlImportDirs(*view.engine());
    view.resize(800, 600);
    view.setInitialProperties({{"images", QVariant::fromValue(gallery)}, {"initialIndex", 0}});
    view.setSource(QUrl(QStringLiteral("qrc:/Pellmar/views/images/ImageLightbox.qml")));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the viewer did not load\n");
        // A count is never negative, so main can tell this from a result and fails the run.
        return -1;
    }
    view.show();
    auto *state = view.rootObject()->property("state").value<ImageLightboxState *>();
    int most = 0;
    // Counts the pictures over the whole viewer, neighbouring pages included, by the same status
    // value that the wait below looks for.
    const auto aliveDecodes = [&] {
        int alive = 0;
        for (QQuickItem *item : itemsNamed(view.rootObject(), QStringLiteral("lightboxImage")))
            alive += item->property("status").toInt() == 1 ? 1 : 0;
        return alive;
    };
    for (int page = 0; page < pages; ++page) {
        state->goToPage(page);
        QElapsedTimer waited;
        waited.start();
        // Until the shown page's picture is in (or 10 s).
        while (waited.elapsed() < 10'000) {
            // No event loop runs here, so loading and page changes advance in this call, for up to
            // 20 ms at a time.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Looked up by page number, such as lightboxPage_7, so that a neighbour loaded ahead
            // does not end the wait.
            const auto shown = view.rootObject()->findChildren<QQuickItem *>(
                QStringLiteral("lightboxPage_%1").arg(page));
            bool ready = false;
            for (QQuickItem *p : shown)
                for (QQuickItem *img : p->findChildren<QQuickItem *>(QStringLiteral("lightboxImage")))
                    ready = ready || img->property("status").toInt() == 1;
            if (ready)
                break;
        }
        // One sample a page, taken once its picture is in or the wait has run out. A peak between
        // two samples is not seen.
        most = std::max(most, aliveDecodes());
    }
    return most;
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication picks its platform plugin when it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir home;
    // Points the app's paths at a temporary folder before the logger or the file cache is used;
    // the folder is removed when main returns.
    paths::setHome(home.path());
    Logger::instance().setEchoToStderr(qEnvironmentVariableIsSet("PM_BENCH_LOG"));
    const int photos = int(bench::option(args, QStringLiteral("photos"), 500));
    const int rounds = int(bench::option(args, QStringLiteral("rounds"), 3));
    const int pages = int(bench::option(args, QStringLiteral("pages"), 200));
    constexpr int kDistinct = 8; // distinct pictures, stored under many names

    fake::FakeServer server;
    QThread serverThread;
    // The server lives on its own thread, so it can answer while the main thread waits for a
    // download. From here on it is called through blocking queued calls, which also keep the
    // captured references valid until the call is done.
    server.moveToThread(&serverThread);
    serverThread.start();
    bool started = false;
    QMetaObject::invokeMethod(
        &server, [&] { started = server.start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    // Attached before the first fetch, with the same address that the file URLs below are built
    // from.
    MediaAddressRule::instance().attach(SessionContext{server.httpUrl(), 1, {}});

    // Photos share these pictures in turn: photo0 and photo8 hold the same bytes under two names
    // and are cached separately. 500 photos thus cost eight encodes.
    std::vector<QByteArray> distinct;
    for (int i = 0; i < kDistinct; ++i)
        distinct.push_back(makePhoto(quint32(i + 1)));
    QStringList urls;
    QStringList files;
    for (int i = 0; i < photos; ++i) {
        const QString hash = QStringLiteral("photo%1").arg(i);
        QMetaObject::invokeMethod(
            &server,
            [&, hash] {
                fake::putFile(
                    server, hash,
                    {.data = distinct[size_t(i % kDistinct)], .name = hash + ".jpg", .mimeType = "image/jpeg"});
            },
            Qt::BlockingQueuedConnection);
        const QString url = server.httpUrl() + QStringLiteral("/file/get_file/") + hash;
        // Each file is in the cache before any timing starts, so the rounds measure reading and
        // decoding and not the download. urls and files stay in step by index.
        const std::optional<QString> file = bench::wait(FileCacheService::instance().getFile(url));
        if (!file) {
            std::fprintf(stderr, "the file cache did not keep %s\n", qPrintable(url));
            return 1;
        }
        urls << url;
        files << *file;
    }

    const QSize hint(600, 450); // 300 x 225 at ratio 2
    std::vector<double> provider, bare;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &url : urls) {
            // Both loops make the same size check, so its cost falls on both sides of the ratio.
            if (viaProvider(media::ImageProvider::networkSource(url), hint).size() != QSize(600, 450))
                std::fprintf(stderr, "provider: wrong size for %s\n", qPrintable(url));
        }
        provider.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        for (const QString &file : files) {
            if (bareRead(file, hint).size() != QSize(600, 450))
                std::fprintf(stderr, "bare: wrong size for %s\n", qPrintable(file));
        }
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Medians, so that one slow round out of three does not decide the result.
    const double ratio = bench::stats(provider).p50 / bench::stats(bare).p50;
    std::printf("decode %d photos 4000x3000 -> 600x450: provider %.0f ms, bare QImageReader %.0f ms, ratio %.2f "
                "(goal <= 1.20) %s\n",
                photos, bench::stats(provider).p50, bench::stats(bare).p50, ratio, ratio <= 1.2 ? "PASS" : "FAIL");

    GalleryImageList gallery;
    for (int i = 0; i < pages; ++i) {
        GalleryImage image;
        // Wraps when there are more pages than photos: with 500 photos, page 500 shows file 0
        // again. This needs at least one photo.
        image.media.path = files.at(i % files.size());
        image.media.fileName = QStringLiteral("photo%1.jpg").arg(i);
        image.madeHere = true; // local files, read as they are
        gallery.append(image);
    }
    const int most = pageThrough(gallery, pages);
    std::printf("lightbox paging %d pages: at most %d full-size decodes alive (goal <= 3) %s, peak RSS %ld MiB\n",
                pages, most, most >= 0 && most <= 3 ? "PASS" : "FAIL", peakRssKiB() / 1024);

    // An object can be moved only from the thread it lives in, so the server is sent back from its
    // own thread. This has to happen before quit(), while that thread still handles events, and
    // lets the server be destroyed on the main thread.
    QMetaObject::invokeMethod(
        &server, [&] { server.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    // The exit code repeats the two printed verdicts, so a script can fail on a missed goal.
    return ratio <= 1.2 && most >= 0 && most <= 3 ? 0 : 1;
}
