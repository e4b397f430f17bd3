// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page's two costs against their bare forms, in one run:
//   settings_bench [--rounds=7] [--keystrokes=20000]
// Goals: the theme extraction of a 24-megapixel JPEG at most 1.2x a bare scaled QImageReader
// decode of the same file; a search keystroke at most 1.5x a bare substring scan of the same texts.
#include "core/Json.h"
#include "screens/settings/SettingsSchema.h"
#include "screens/settings/SettingsSearch.h"
#include "screens/settings/ThemeExtraction.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace pm;

namespace {

qint64 option(const QStringList &args, const QString &name, qint64 fallback)
{
    for (const QString &a : args)
        if (a.startsWith(QStringLiteral("--") + name + u'='))
            return a.mid(name.size() + 3).toLongLong();
    return fallback;
}

void report(const char *name, double value, double goal)
{
    std::printf("%-44s %8.3f  (goal <= %.2f: %s)\n", name, value, goal, value <= goal ? "met" : "MISSED");
}

// A photo-like picture: soft gradients with noise, so the JPEG is not trivially small.
QString makeJpeg(const QString &dir)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random() % 24);
            line[x] = qRgb((x * 255 / 6000 + n) & 0xFF, (y * 255 / 4000 + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
        }
    }
    const QString path = dir + QStringLiteral("/photo.jpg");
    image.save(path, "JPG", 90);
    return path;
}

double bestOf(int rounds, const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, double(t.nsecsElapsed()));
    }
    return best;
}

void benchExtraction(const QString &path, int rounds)
{
    const double bare = bestOf(rounds, [&] {
        QImageReader reader(path);
        reader.setScaledSize(QSize(themeextraction::kSampleWidth, 133));
        if (reader.read().isNull())
            std::fprintf(stderr, "bare decode failed\n");
    });
    const double extraction = bestOf(rounds, [&] {
        // The whole action as the page runs it: on a worker, awaited from the event loop.
        QEventLoop loop;
        bool ok = false;
        auto run = [&]() -> QCoro::Task<void> {
            const auto result = co_await themeextraction::extractThemeColors(path);
            ok = std::holds_alternative<Json>(result);
            loop.quit();
        };
        auto task = run();
        loop.exec();
        if (!ok)
            std::fprintf(stderr, "extraction failed\n");
    });
    std::printf("bare scaled decode %.1f ms, extraction %.1f ms\n", bare / 1e6, extraction / 1e6);
    report("theme extraction / bare scaled decode", extraction / bare, 1.2);
}

void benchSearch(qint64 keystrokes)
{
    // What a user types, one keystroke after another.
    const QStringList typed{QStringLiteral("d"),  QStringLiteral("da"),  QStringLiteral("dar"), QStringLiteral("dark"),
                            QStringLiteral("n"),  QStringLiteral("no"),  QStringLiteral("not"), QStringLiteral("noti"),
                            QStringLiteral("ip"), QStringLiteral("ipo"), QStringLiteral("声"),  QStringLiteral("声音")};
    QStringList texts;
    for (const settingsschema::SettingsSchemaCategory &c : settingsschema::settingsSchema())
        for (const settingsschema::SettingsSchemaItem &i : c.items)
            texts.append(settingsschema::settingSearchText(c, i));
    (void)settingsschema::searchSettings(QStringLiteral("warm up"));
    qint64 sink = 0;
    const double bare = bestOf(5, [&] {
        for (qint64 k = 0; k < keystrokes; ++k) {
            const QString &q = typed.at(k % typed.size());
            for (const QString &t : texts)
                sink += t.contains(q);
        }
    });
    const double search = bestOf(5, [&] {
        for (qint64 k = 0; k < keystrokes; ++k)
            sink += settingsschema::searchSettings(typed.at(k % typed.size())).size();
    });
    std::printf("bare scan %.2f us, search %.2f us per keystroke (%lld)\n", bare / keystrokes / 1e3,
                search / keystrokes / 1e3, static_cast<long long>(sink % 2));
    report("search keystroke / bare substring scan", search / bare, 1.5);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    const QString jpeg = makeJpeg(dir.path());
    benchExtraction(jpeg, int(option(args, QStringLiteral("rounds"), 7)));
    benchSearch(option(args, QStringLiteral("keystrokes"), 20000));
    return 0;
}
