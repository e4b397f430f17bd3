// SPDX-License-Identifier: GPL-3.0-or-later
// Every icon the app draws must be a real glyph of the bundled icon font: the code points are
// collected from the sources at test time.
#include "TestApp.h"
#include "shell/theme/AppFonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QMetaProperty>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>

using namespace pm;

namespace {

struct Use {
    QString where; // file:line
    char32_t codePoint;
};

/// Calls `fn(where, text)` for each line of the app's sources with the given name patterns;
/// `where` is the file below app/ and the line number.
template <typename Fn>
void forEachSourceLine(const QStringList &patterns, Fn &&fn)
{
    const QString appDir = test::sourceDir() + QStringLiteral("/app");
    QDirIterator it(appDir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (path.contains(QLatin1String("/colorgen/")) || !f.open(QIODevice::ReadOnly))
            continue;
        for (int line = 1; !f.atEnd(); ++line)
            fn(path.mid(appDir.size() + 1) + QLatin1Char(':') + QString::number(line), QString::fromUtf8(f.readLine()));
    }
}

/// Private-use code points written in the sources: QML and JavaScript strings ("\ue88e") and C++
/// (0xE88E, u"\ue88e"), the icon table among them.
QList<Use> iconUses()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\\u([eEfF][0-9a-fA-F]{3})\b|\b0x([eEfF][0-9a-fA-F]{3})\b)"));
    QList<Use> out;
    forEachSourceLine({QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                      [&](const QString &where, const QString &text) {
                          for (auto m = pattern.globalMatch(text); m.hasNext();) {
                              const auto match = m.next();
                              const QString hex = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
                              const char32_t cp = hex.toUInt(nullptr, 16);
                              if (cp >= 0xE000 && cp <= 0xF8FF)
                                  out.append({where, cp});
                          }
                      });
    return out;
}

/// The icons QML names (the MaterialIcons singleton), as file-less uses.
QList<Use> namedIcons(QStringList &malformed)
{
    QList<Use> out;
    MaterialIcons icons;
    const QMetaObject *meta = icons.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QLatin1String(p.name()) == QLatin1String("family"))
            continue;
        const QList<uint> ucs4 = p.read(&icons).toString().toUcs4();
        if (ucs4.size() != 1)
            malformed << QLatin1String(p.name());
        else
            out.append({QStringLiteral("MaterialIcons.") + QLatin1String(p.name()), char32_t(ucs4.first())});
    }
    return out;
}

} // namespace

TEST(IconFont, TheAppsIconFamilyIsTheBundledFont)
{
    const QByteArray data = fonts::iconFontData();
    ASSERT_FALSE(data.isEmpty()) << "bundled font missing or unreadable";
    EXPECT_EQ(QRawFont(data, 24).familyName(), QString::fromLatin1(fonts::kIconFamily));

    // Whatever "Material Icons" the system has, the family the views name resolves to the bundled one.
    fonts::ensureAppFonts();
    QFont font(QString::fromLatin1(fonts::kIconFamily));
    font.setPixelSize(24);
    const QRawFont resolved = QRawFont::fromFont(font);
    EXPECT_EQ(resolved.familyName(), QString::fromLatin1(fonts::kIconFamily));
    EXPECT_TRUE(resolved.supportsCharacter(char32_t(0xEF49))) << "campaign, missing from older fonts";
}

TEST(IconFont, MalformedFontFilesAreRefused)
{
    QFile f(QString::fromLatin1(fonts::kIconFontResource));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray woff = f.readAll();
    ASSERT_FALSE(fonts::sfntFromWoff(woff).isEmpty());
    QByteArray corrupt = woff;
    corrupt[corrupt.size() / 2] = char(~corrupt[corrupt.size() / 2]);
    corrupt[corrupt.size() / 2 + 1] = char(~corrupt[corrupt.size() / 2 + 1]);
    for (const QByteArray &bad : {QByteArray(), QByteArray("wOFF"), woff.left(100), woff.left(woff.size() - 10),
                                  QByteArray("OTTO") + woff.mid(4)})
        EXPECT_TRUE(fonts::sfntFromWoff(bad).isEmpty()) << bad.size();
    EXPECT_TRUE(fonts::withFamilyName(QByteArray("\0\1\0\0", 4), QStringLiteral("X")).isEmpty());
}

TEST(IconFont, EveryCodePointTheAppUsesIsARealGlyph)
{
    QStringList malformed;
    const QList<Use> named = namedIcons(malformed);
    EXPECT_TRUE(malformed.isEmpty()) << "not one glyph: " << malformed.join(QLatin1String(", ")).toStdString();
    ASSERT_GT(named.size(), 40) << "the icon table reads";
    const QList<Use> uses = iconUses() + named;
    ASSERT_GT(uses.size(), 80) << "the scan found the icon table";
    const QRawFont font(fonts::iconFontData(), 24);
    ASSERT_TRUE(font.isValid());
    QStringList missing;
    for (const Use &u : uses) {
        const QString name = QStringLiteral("%1 U+%2").arg(u.where, QString::number(uint(u.codePoint), 16).toUpper());
        if (!font.supportsCharacter(u.codePoint)) {
            missing << name;
            continue;
        }
        // Drawn, not a blank: the glyph has an outline.
        const QString text = QString::fromUcs4(&u.codePoint, 1);
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        if (glyphs.size() != 1 || font.pathForGlyph(glyphs.first()).isEmpty())
            missing << name + QStringLiteral(" (empty)");
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(IconFont, ViewsAndStatesNameTheirIcons)
{
    // A code point outside the table is a glyph no one can read or check by name.
    QStringList raw;
    for (const Use &u : iconUses())
        if (!u.where.startsWith(QLatin1String("shell/theme/IconNames.h:")))
            raw << QStringLiteral("%1 U+%2").arg(u.where, QString::number(uint(u.codePoint), 16).toUpper());
    EXPECT_TRUE(raw.isEmpty()) << "name them in shell/theme/IconNames.h (MaterialIcons.<name> in QML):\n"
                               << raw.join(QLatin1Char('\n')).toStdString();
}

TEST(IconFont, ViewsNameTheBundledFamily)
{
    // A literal "Material Icons" draws with whatever older copy the system has installed.
    static const QRegularExpression literal(QStringLiteral(R"(font\.family:\s*"Material (Icons|Symbols)[^"]*")"));
    QStringList offenders;
    forEachSourceLine({QStringLiteral("*.qml")}, [&](const QString &where, const QString &text) {
        if (literal.match(text).hasMatch())
            offenders << where;
    });
    EXPECT_TRUE(offenders.isEmpty()) << "use MaterialIcons.family or IconGlyph:\n"
                                     << offenders.join(QLatin1Char('\n')).toStdString();
}
