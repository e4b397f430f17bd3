// SPDX-License-Identifier: GPL-3.0-or-later
// The background picture and the theme colours taken from it.
#include "QmlHarness.h"
#include "SettingsTestSupport.h"
#include "screens/settings/ThemeExtraction.h"
#include "shell/theme/AppFonts.h"
#include "shell/theme/FontCatalog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageWriter>
#include <QPainter>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QtEndian>

using namespace pm;
using namespace pm::test;
using namespace pm::themeextraction;

namespace {

// The CRC of PNG chunks (ISO 3309), so that a header can claim any size.
quint32 pngCrc(const QByteArray &bytes)
{
    // The register starts with all bits set and is inverted at the end, as PNG's CRC asks. The
    // loop goes bit by bit without a table, which is enough for the 17 bytes hashed here at most.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
        // flip the upper 24 bits of the register as well.
        crc ^= quint8(c);
        // Each round moves one bit out. The term 0u - (crc & 1u) is all ones when that bit is set
        // and zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The suite brings its own installed font file, named unlike its family: the bundled icon font
// renamed, in a data folder of its own. It is put in place before any test asks for the installed
// files, which are read once per run.
constexpr auto kOwnFontFile = "PellmarSuiteFace-Regular";
constexpr auto kOwnFontFamily = "Pellmar Suite Face";

// As a googletest environment this runs once, before the first test of the program. A failed
// ASSERT in SetUp keeps the tests from running at all, so none of them sees a half-prepared font
// folder.
class OwnFontFile : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        QFile icons(QString::fromLatin1(fonts::kIconFontResource));
        ASSERT_TRUE(icons.open(QIODevice::ReadOnly));
        // The resource is unpacked from its WOFF container first, because the family name is
        // replaced in the plain font data. An empty result means that one of the two steps failed.
        const QByteArray face = fonts::withFamilyName(fonts::sfntFromWoff(icons.readAll()),
                                                      QString::fromLatin1(kOwnFontFamily));
        ASSERT_FALSE(face.isEmpty());
        // QFile::open creates no folders, so both levels have to exist before the file is opened.
        ASSERT_TRUE(QDir().mkpath(m_data.filePath(QStringLiteral("fonts/truetype"))));
        QFile file(m_data.filePath(QStringLiteral("fonts/truetype/%1.ttf").arg(QString::fromLatin1(kOwnFontFile))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(face), face.size());
        // Closing flushes what QFile still buffers; a reader that came earlier could find a
        // cut-off font.
        file.close();
        // Setting XDG_DATA_DIRS replaces the default search path, so the defaults are written out
        // when the variable is unset or empty. The result is then "<temporary
        // folder>:/usr/local/share:/usr/share"; without the tail the system's own fonts would drop
        // out of the search.
        const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS",
                m_data.path().toLocal8Bit() + ':' + (dirs.isEmpty() ? "/usr/local/share:/usr/share" : dirs));
    }

private:
    // Deletes the folder with the environment object, so the font file outlives the single tests.
    QTemporaryDir m_data;
};
// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// googletest owns the object from then on, so it must not be deleted here; the pointer exists only
// to have something to initialize.
[[maybe_unused]] ::testing::Environment *const g_ownFontFile = ::testing::AddGlobalTestEnvironment(new OwnFontFile);

class AppearanceActionsTest : public SettingsPageTest {
protected:
    // A PNG whose header claims the size; its pixels are never there.
    QString pngClaiming(int width, int height) const
    {
        // The chunk type goes into the same buffer as the data because the CRC covers both, but
        // not the length field before them.
        QByteArray ihdr("IHDR");
        // PNG stores its integers with the highest byte first, hence the swap before the raw bytes
        // are copied.
        quint32 w = qToBigEndian(quint32(width)), h = qToBigEndian(quint32(height));
        ihdr.append(reinterpret_cast<const char *>(&w), 4).append(reinterpret_cast<const char *>(&h), 4);
        // The explicit length is needed: a plain append would stop at the first zero byte and add
        // two bytes instead of five.
        ihdr.append("\x08\x02\x00\x00\x00", 5);
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        // Counts the data alone: 4 bytes of width, 4 of height and the 5 above make 13, without
        // the 4 bytes of the type.
        const quint32 len = qToBigEndian(quint32(13));
        png.append(reinterpret_cast<const char *>(&len), 4).append(ihdr);
        const quint32 crc = qToBigEndian(pngCrc(ihdr));
        png.append(reinterpret_cast<const char *>(&crc), 4);
        // An empty data chunk and the end: the reader learns the size without any pixels.
        for (const char *type : {"IDAT", "IEND"}) {
            // Zero reads the same in either byte order, so this length needs no swap.
            const quint32 none = 0;
            const quint32 typeCrc = qToBigEndian(pngCrc(QByteArray(type)));
            png.append(reinterpret_cast<const char *>(&none), 4).append(type, 4);
            png.append(reinterpret_cast<const char *>(&typeCrc), 4);
        }
        // The name is fixed, so a second call in the same test overwrites the first picture.
        const QString path = homePath() + u("/huge.png");
        QFile f(path);
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
        return path;
    }
    // Paints a strip of smallWidth columns on the left over the full height. Which colour covers
    // more depends on the caller: 400 by 300 with a strip of 100 gives 30,000 pixels of small and
    // 90,000 of large, while a strip as wide as the image leaves nothing of large.
    static QImage twoColours(int width, int height, QColor large, QColor small, int smallWidth)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(large);
        // The temporary painter ends with this statement, so the image is no longer being painted
        // on when it is returned.
        QPainter(&image).fillRect(0, 0, smallWidth, height, small);
        return image;
    }
};

TEST_F(AppearanceActionsTest, TheMostFrequentColoursBecomeTheCustomColours)
{
    struct Case {
        const char *name;
        QImage image;
        // The expected JSON is compared byte for byte, so the order of the keys counts too. The
        // numbers are ARGB values with full alpha in decimal: 4292927712 is 0xFFE0E0E0.
        const char *colors;
    };
    // After the second strip the areas are 16,000 pixels of near-white, 9,000 of blue and 5,000 of
    // red, which fixes the order seed, primary, secondary.
    QImage three = twoColours(300, 100, QColor(250, 250, 250), QColor(10, 10, 200), 90);
    QPainter(&three).fillRect(100, 0, 50, 100, QColor(200, 40, 40));
    const QList<Case> cases{
        // Channels are cut to multiples of 32: (250, 250, 250) is 0xE0E0E0.
        {"flat", twoColours(400, 300, QColor(250, 250, 250), QColor(250, 250, 250), 1), R"({"seedColor":4292927712})"},
        // Two colours that differ in their top bits: the larger area is the seed.
        {"two", twoColours(400, 300, QColor(10, 10, 200), QColor(250, 250, 250), 100),
         R"({"seedColor":4278190272,"primary":4292927712})"},
        // Colours that differ in the low bits alone count as one.
        {"close", twoColours(400, 300, QColor(200, 200, 200), QColor(220, 220, 220), 100),
         R"({"seedColor":4290822336})"},
        {"three", three, R"({"seedColor":4292927712,"primary":4278190272,"secondary":4290781216})"},
    };
    AppSettingsState &s = open();
    for (const Case &c : cases) {
        put(u("backgroundImagePath"), writePicture(u(c.name) + u(".png"), c.image));
        // Old entries under other keys must be gone afterwards: the extraction replaces the whole
        // object and does not merge into it.
        put(u("customColors"), u(R"({"tertiary":1,"surface":2})"));
        put(u("themeColor"), u("blue"));
        notices.clear();
        ASSERT_TRUE(awaitVoid(s.runGenerateTheme())) << c.name;
        EXPECT_EQ(json::dump(store().getJson(u("customColors")).value_or(Json())), QByteArray(c.colors)) << c.name;
        EXPECT_EQ(stored(u("themeColor")), u("custom")) << c.name;
        EXPECT_EQ(notices, QStringList{u("ok: Theme colors extracted from background")}) << c.name;
    }
    // The custom colours group shows at once.
    EXPECT_TRUE(waitUntil([&] { return row(u("customTheme"))->tile == u("customColors"); }));
}

TEST_F(AppearanceActionsTest, APictureThatCannotServeWritesNothing)
{
    // The file has a picture's suffix but no picture's content, so the name alone must not get it
    // accepted.
    QFile junk(homePath() + u("/junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();
    AppSettingsState &s = open();
    for (const auto &[path, notice] :
         {std::pair{junk.fileName(), u("error: This picture cannot be read. Try another one.")},
          std::pair{pngClaiming(12000, 9000),
                    u("error: This picture is larger than 100 megapixels. Choose a smaller one.")},
          std::pair{homePath() + u("/missing.png"), u("error: This picture cannot be read. Try another one.")}}) {
        notices.clear();
        // An empty optional would not equal this value, so the task has to finish and answer with
        // a refusal.
        EXPECT_EQ(awaitTask(s.useBackgroundImage(path)), std::optional<bool>(false));
        EXPECT_EQ(stored(u("backgroundImagePath")), u("<none>"));
        EXPECT_EQ(notices, QStringList{notice});
        // A path stored before is refused the same way by the theme extraction.
        put(u("backgroundImagePath"), path);
        // A value other than "custom" shows that a failed extraction leaves the theme choice
        // alone.
        put(u("themeColor"), u("green"));
        notices.clear();
        ASSERT_TRUE(awaitVoid(s.runGenerateTheme()));
        EXPECT_EQ(stored(u("customColors")), u("<none>"));
        EXPECT_EQ(stored(u("themeColor")), u("green"));
        EXPECT_EQ(notices, QStringList{u("error: Failed to extract colors from this image. Try another picture.")});
        ASSERT_TRUE(awaitVoid(store().remove(u("backgroundImagePath"))));
    }
    // 10001 by 10000 is 100,010,000 pixels, just above the limit of 100 megapixels.
    EXPECT_EQ(std::get<ImageError>(decodeScaled(pngClaiming(10001, 10000), 200)), ImageError::tooLarge);
    // A long side alone is no reason to refuse: this picture has only 10,000 pixels. Scaled to a
    // width of 200 its height works out at 0.02 pixels, and an image must still come back.
    EXPECT_TRUE(std::holds_alternative<QImage>(
        decodeScaled(writePicture(u("ok.png"), QImage(10000, 1, QImage::Format_RGB32)), 200)));
}

TEST_F(AppearanceActionsTest, PickingAndClearingTheBackground)
{
    AppSettingsState &s = open();
    // With nothing picked the run stores nothing and stays silent; the exact list of two notices
    // at the end would show an extra one.
    picked.reset();
    ASSERT_TRUE(awaitVoid(s.runPickBackgroundImage()));
    EXPECT_EQ(stored(u("backgroundImagePath")), u("<none>"));
    picked = writePicture(u("bg.jpg"), twoColours(64, 48, Qt::red, Qt::blue, 10), "JPG");
    ASSERT_TRUE(awaitVoid(s.runPickBackgroundImage()));
    EXPECT_EQ(stored(u("backgroundImagePath")), *picked);
    EXPECT_EQ(row(u("backgroundImage"))->value, QVariant(*picked));
    s.clearBackgroundImage();
    // Clearing hands back nothing to await, so the store is polled until the value is gone.
    EXPECT_TRUE(storedBecomes(u("backgroundImagePath"), u("<none>")));
    EXPECT_EQ(notices, (QStringList{u("ok: Background image selected"), u("ok: Background image cleared")}));
}

TEST_F(AppearanceActionsTest, DecodingAppliesTheExifOrientationBeforeItScales)
{
    // Stored 40 wide and 160 high, turned a quarter for showing: 160 wide.
    QImage stored = twoColours(40, 160, QColor(0, 0, 255), QColor(255, 0, 0), 40);
    // The base is red all over, as its strip is as wide as the image. Turned clockwise, these top
    // 20 of 160 rows become columns 140 to 159, and at half size columns 70 to 79, so the probe at
    // x = 75 lands in the middle of the band.
    QPainter(&stored).fillRect(0, 0, 40, 20, QColor(0, 255, 0));
    const QString path = homePath() + u("/turned.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(stored));
    const auto decoded = decodeScaled(path, 80);
    ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
    const QImage image = std::get<QImage>(decoded);
    EXPECT_EQ(image.size(), QSize(80, 20));
    // The green band on top of the stored picture is now on the right.
    const QColor right = image.pixelColor(75, 10);
    // JPEG is lossy and scaling blends neighbours, so the channels are held to bounds and not to
    // exact values.
    EXPECT_GT(right.green(), 200);
    EXPECT_LT(right.red(), 60);
}

TEST_F(AppearanceActionsTest, TheBackdropDecodesThePictureAtScreenSize)
{
    const QString path = writePicture(u("large.jpg"), twoColours(5000, 4000, Qt::darkCyan, Qt::yellow, 100), "JPG");
    AppSettingsState &s = open();
    ASSERT_EQ(awaitTask(s.useBackgroundImage(path)), std::optional<bool>(true));
    QmlHarness h;
    ASSERT_TRUE(h.loadText("import QtQuick\nimport Pellmar\nItem { AppBackdrop { anchors.fill: parent } }"))
        << h.errors().toStdString();
    QQuickItem *picture = h.find(u("appBackdropImage"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 1; })); // Image.Ready
    // The screen reports its size in logical pixels; the ratio turns it into the device pixels
    // that a decoded picture is measured in.
    const QSize screen = h.view().screen()->size() * h.view().screen()->devicePixelRatio();
    // The decoder may stop at a coarser step above the screen size; never at the picture's own.
    EXPECT_LE(picture->implicitWidth(), 2 * std::max(screen.width(), screen.height()));
    // Needed beside the check above: on a screen 2500 device pixels wide, twice the width would
    // already let the full 5000 pass.
    EXPECT_LT(picture->implicitWidth(), 5000);
}

TEST(FontCatalog, ChoicesAreTheThreeFixedOnesThenSortedUniqueFamilies)
{
    // Bound as a reference, not copied, so that the address comparison below can show that a later
    // call hands out the same list.
    const QStringList &choices = fontcatalog::fontChoices();
    ASSERT_GE(choices.size(), 3);
    EXPECT_EQ(choices.mid(0, 3), (QStringList{u("System Default"), u("Noto Sans SC"), u("__custom__")}));
    QStringList rest = choices.mid(3);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(rest, sorted);
    EXPECT_FALSE(rest.contains(u("Pellmar Material Icons")));
    EXPECT_EQ(&fontcatalog::fontChoices(), &choices);
    EXPECT_EQ(fontcatalog::loadFontFamily(u("System Default")), std::nullopt);
    EXPECT_EQ(fontcatalog::loadFontFamily(u("Noto Sans SC")), u("Noto Sans SC"));
    // A system without further families leaves the rest empty, and first() must not be called on
    // an empty list.
    if (!rest.isEmpty()) {
        EXPECT_EQ(fontcatalog::loadFontFamily(rest.first()), rest.first());
    }
    // Typed text never becomes a path.
    for (const char *typed : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "../../etc/passwd", "No Such Font"})
        EXPECT_EQ(fontcatalog::loadFontFamily(u(typed)), std::nullopt) << typed;
    EXPECT_EQ(fontcatalog::migratedFontValue(u("noto")), u("Noto Sans SC"));
    EXPECT_EQ(fontcatalog::migratedFontValue(u("system")), u("System Default"));
    // A value already in its current form gives nullopt, which tells it apart from one that has to
    // be rewritten.
    EXPECT_EQ(fontcatalog::migratedFontValue(u("Noto Sans SC")), std::nullopt);
}

TEST(FontCatalog, AnInstalledFontFileLoadsByItsNameWhenNoFamilyHasIt)
{
    // A font file of the test's own, named unlike its family.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the top folder is handed to the catalog, so finding the file proves that the search
    // goes into subfolders.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    QFile font(folder.filePath(QStringLiteral("sub/CatalogFace.otf")));
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.write(fonts::withFamilyName(fonts::iconFontData(), QStringLiteral("Catalog Test Face")));
    font.close();
    fontcatalog::setFontFoldersForTests({folder.path()});
    EXPECT_EQ(fontcatalog::installedFontFiles().value(u("CatalogFace")), font.fileName());
    EXPECT_EQ(fontcatalog::loadFontFamily(u("CatalogFace")), u("Catalog Test Face"));
    EXPECT_TRUE(QFontDatabase::families().contains(u("Catalog Test Face")));
    // QFontInfo names the family that Qt really resolved, not the one asked for, so this shows
    // that a QFont made with the file name ends up at the loaded face.
    EXPECT_EQ(QFontInfo(QFont(u("CatalogFace"))).family(), u("Catalog Test Face")) << "found under its file name";
    EXPECT_EQ(fontcatalog::loadFontFamily(u("CatalogFace")), u("Catalog Test Face")) << "again, from memory";
    EXPECT_EQ(fontcatalog::loadFontFamily(u("sub/CatalogFace")), std::nullopt) << "a name, never a path";
    // The folders are shared by the whole process, and this one is deleted with the test. The
    // reset is reached even when a check fails, because the EXPECT lines after the switch do not
    // return.
    fontcatalog::setFontFoldersForTests({});
}

} // namespace
