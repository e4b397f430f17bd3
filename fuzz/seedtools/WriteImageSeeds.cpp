// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the picture readers (exif_reader, image_header) from the test
// suite's picture fixtures: plain and EXIF-tagged JPEGs, a PNG, a short GIF and the broken files.
// Built with the tests as image_fuzz_seeds; run by hand: image_fuzz_seeds [CORPUS_FOLDER]
// (fuzz/corpus of this tree unless told otherwise). Files are named by content.
#include "ImageFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString root = args.size() > 1 ? args.at(1) : QStringLiteral(PM_FUZZ_CORPUS_DIR);

    std::map<std::string, QByteArray> seeds = pm::test::brokenCorpus();
    seeds["jpeg"] = pm::test::makePicture(48, 32);
    seeds["png"] = pm::test::makePicture(48, 32, "PNG");
    seeds["gif of 3 frames"] = pm::test::gifOfFrames(3);
    seeds["camera jpeg"] = pm::test::withExif(pm::test::makePicture(32, 24),
                                              {{"Exif.Image.DateTime", "2024:05:06 07:08:09"},
                                               {"Exif.Image.Model", "Alpha (Mark 2)"},
                                               {"Exif.Photo.ISOSpeedRatings", "200"},
                                               {"Exif.Photo.FNumber", "28/10"},
                                               {"Exif.Photo.ExposureTime", "1/125"},
                                               {"Exif.Photo.FocalLength", "50/1"}});
    seeds["turned jpeg"] = pm::test::withExif(pm::test::makePicture(32, 24), {{"Exif.Image.Orientation", "6"}});
    seeds.erase("gif of 1000 frames"); // slow to replay, and the 3-frame one covers it
    for (const char *target : {"exif_reader", "image_header"}) {
        const QDir folder(QDir(root).filePath(QLatin1String(target)));
        if (!QDir().mkpath(folder.path())) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
            return 1;
        }
        for (const auto &[name, bytes] : seeds) {
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
            QFile f(folder.filePath(hash));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s (%s)\n", qPrintable(f.fileName()), name.c_str());
                return 1;
            }
        }
    }
    std::printf("%zu seeds in %s/{exif_reader,image_header}\n", seeds.size(), qPrintable(root));
    return 0;
}
