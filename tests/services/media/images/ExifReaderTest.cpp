// SPDX-License-Identifier: GPL-3.0-or-later
// The six EXIF fields read by exiv2 from real JPEGs, the value formatting and the panel's rows,
// and damaged files that must give no rows rather than a crash.
#include "services/media/ExifReader.h"
#include "AwaitTask.h"
#include "ImageFixtures.h"
#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace pm;
using namespace pm::media;

namespace {

const std::map<std::string, std::string> kCameraTags{
    {"Exif.Image.DateTime", "2024:05:06 07:08:09"}, {"Exif.Image.Model", "Alpha (Mark 2)"},
    {"Exif.Photo.ISOSpeedRatings", "200"},          {"Exif.Photo.FNumber", "28/10"},
    {"Exif.Photo.ExposureTime", "1/125"},           {"Exif.Photo.FocalLength", "50/1"},
};

TEST(ExifFormatTest, ValuesAreShownAsTheirLabelAsks)
{
    const struct {
        const char *label, *text, *shown;
    } cases[] = {
        {"FNumber", "28/10 (2.8, 1)", "2.8"},
        {"ISO", "28/10 (2.8, 1)", "28/10"},
        {"Model", "Alpha (Mark 2)", "Alpha"},
        {"ISO", "(a, b)", ""},
        {"FNumber", "(a, b)", "a"},
        {"DateTime", "x ( 2024 , y)", "2024"},
        {"FNumber", "2.8 (open", "2.8 (open"}, // no closing parenthesis at the end
        {"FNumber", "a) b (c", "a) b (c"},
        {"ExposureTime", "1/125", "1/125"},
        {"FocalLength", "50 mm   (35, full)", "35"},
        {"Model", "Beta   (x)", "Beta"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatExifValue(QString::fromLatin1(c.label), QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << c.label << " / " << c.text;
}

TEST(ExifFormatTest, RowsComeInOrderAndEmptyTextsOnlyWhereTheyCount)
{
    const QVariantMap all{{"FocalLength", "50/1"},
                          {"DateTime", "2024:05:06"},
                          {"Model", "Alpha (Mark 2)"},
                          {"ISOSpeedRatings", "28/10 (2.8, 1)"},
                          {"FNumber", "28/10 (2.8, 1)"}};
    const QList<ExifRow> rows = exifRows(all);
    QStringList fields, texts;
    for (const ExifRow &r : rows) {
        fields << r.field;
        texts << r.text;
    }
    EXPECT_EQ(fields, (QStringList{"DateTime", "Model", "ISOSpeedRatings", "FNumber", "FocalLength"}));
    EXPECT_EQ(texts, (QStringList{"2024:05:06", "Alpha", "28/10", "2.8", "50/1"}));
    EXPECT_EQ(rows.at(2).labelKey, QStringLiteral("ISO"));

    const QList<ExifRow> sparse = exifRows({{"DateTime", ""}, {"Model", ""}, {"FNumber", ""}});
    ASSERT_EQ(sparse.size(), 1); // an empty FNumber is a row with its icon only
    EXPECT_EQ(sparse.at(0).field, QStringLiteral("FNumber"));
    EXPECT_TRUE(exifRows({}).isEmpty());
}

class ExifReaderTest : public test::AppTest {};

TEST_F(ExifReaderTest, TheSixFieldsAreReadAsTheirTagTexts)
{
    const QByteArray jpeg = test::withExif(test::makePicture(64, 48), kCameraTags);
    const QVariantMap exif = readExif(jpeg);
    EXPECT_EQ(exif,
              (QVariantMap{{"DateTime", "2024:05:06 07:08:09"},
                           {"Model", "Alpha (Mark 2)"},
                           {"ISOSpeedRatings", "200"},
                           {"FNumber", "28/10"},
                           {"ExposureTime", "1/125"},
                           {"FocalLength", "50/1"}}));
    // Only the present ones; a picture without EXIF gives none.
    const QVariantMap some = readExif(test::withExif(test::makePicture(64, 48), {{"Exif.Photo.FNumber", "4/1"}}));
    EXPECT_EQ(some, (QVariantMap{{"FNumber", "4/1"}}));
    EXPECT_TRUE(readExif(test::makePicture(64, 48)).isEmpty());
    EXPECT_TRUE(readExif(test::makePicture(64, 48, "PNG")).isEmpty());

    // On a worker, from bytes and from a file.
    EXPECT_EQ(test::awaitTask(readExifAsync(jpeg)).value_or(QVariantMap()), exif);
    const QString path = QDir(homePath()).filePath(QStringLiteral("camera.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
    f.close();
    EXPECT_EQ(test::awaitTask(readExifOfFile(path)).value_or(QVariantMap()), exif);
    EXPECT_TRUE(test::awaitTask(readExifOfFile(path + ".missing")).value_or(QVariantMap{{"x", 1}}).isEmpty());
}

TEST_F(ExifReaderTest, DamagedFilesGiveNoRowsAndNoCrash)
{
    const QByteArray jpeg = test::withExif(test::makePicture(64, 48), kCameraTags);
    for (const auto &[name, bytes] : test::brokenCorpus())
        EXPECT_TRUE(readExif(bytes).isEmpty()) << name;
    // Only the first 16 MiB are read: EXIF past the limit of a padded file is not looked for.
    EXPECT_TRUE(readExif(QByteArray(kExifReadLimit + 10, '\0') + jpeg).isEmpty());

    // Mutated copies of a camera JPEG: whatever comes back is a subset of the six fields.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray mutated = jpeg;
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            mutated[qsizetype(random.bounded(quint32(std::min<qsizetype>(mutated.size(), 600))))] = char(
                random.bounded(256));
        if (round % 5 == 0)
            mutated.truncate(qsizetype(random.bounded(quint32(mutated.size()))));
        const QVariantMap exif = readExif(mutated);
        for (auto it = exif.cbegin(); it != exif.cend(); ++it)
            EXPECT_TRUE(QStringList({"DateTime", "Model", "ISOSpeedRatings", "FNumber", "ExposureTime", "FocalLength"})
                            .contains(it.key()));
    }
}

} // namespace
