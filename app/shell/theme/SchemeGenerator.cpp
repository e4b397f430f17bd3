// SPDX-License-Identifier: GPL-3.0-or-later
#include "SchemeGenerator.h"

#include "ThemeRules.h"
#include "core/Log.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>

namespace pm::theme {

namespace {

// Turns a seed colour and a brightness into a full colour scheme by calling a script function,
// with two caches and a built-in table around it. schemeFromSeed tries the built-in scheme, the
// memory cache, the file cache and then generateScheme, moving on when one has no answer. What is
// kept in memory sits in one Generator, whose engine is started for the first scheme that has to
// be computed. The functions change it without a lock, so they must stay on one thread.
constexpr auto kBundle = ":/Pellmar/colorgen/material-color.js";

struct Generator {
    // Null until the script has loaded, and again once the application has deleted the engine, so
    // ensureEngine can test it alone.
    QPointer<QJSEngine> engine;
    QJSValue function;
    // Set when the script cannot be read or loaded and not reset, so later calls give up at once
    // without logging again.
    bool failed = false;
    int runs = 0;
    QHash<quint64, ColorScheme> cache;
    QByteArray bundleId; // names the bundle in the cache on disk; empty until read
};

Generator &generator()
{
    static Generator g;
    return g;
}

bool ensureEngine(Generator &g)
{
    if (g.engine)
        return true;
    if (g.failed)
        return false;
    QFile file(QString::fromLatin1(kBundle));
    if (!file.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("SchemeGenerator: colour generator missing"), QString::fromLatin1(kBundle));
        g.failed = true;
        return false;
    }
    // Parented to the application so it goes before the Qt runtime does.
    auto *engine = new QJSEngine(QCoreApplication::instance());
    quietScriptCompilerHints();
    const QJSValue result = engine->evaluate(QString::fromUtf8(file.readAll()), QString::fromLatin1(kBundle));
    QJSValue fn = engine->globalObject().property(QStringLiteral("pmColorScheme"));
    // Both checks are needed: a script can run without an error and still not define
    // pmColorScheme.
    if (result.isError() || !fn.isCallable()) {
        appLogger().error(QStringLiteral("SchemeGenerator: colour generator failed to load"), result.toString());
        // result and fn are values of this engine, so the error text is read before it goes.
        delete engine;
        g.failed = true;
        return false;
    }
    g.engine = engine;
    g.function = fn;
    return true;
}

// Reference role names → ours.
QString camelCase(const QString &snake)
{
    QString out;
    // Set by an underscore and used up by the next character: on_primary_container becomes
    // onPrimaryContainer.
    bool upper = false;
    for (QChar c : snake) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        out.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return out;
}

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

} // namespace

std::optional<ColorScheme> generateScheme(QRgb seed, bool dark)
{
    Generator &g = generator();
    // The low bit holds the brightness and the seed sits above it. Seed 0xFF4CAF50 in dark gives
    // 0x1FE995EA1, which needs 33 bits, hence the widening before the shift.
    const quint64 key = (quint64(seed) << 1) | (dark ? 1 : 0);
    if (auto it = g.cache.constFind(key); it != g.cache.constEnd())
        return *it;
    if (!ensureEngine(g))
        return std::nullopt;
    // Counted before the call, so a failing run counts too; a cache hit or an engine that did not
    // load does not.
    ++g.runs;
    // A double holds each unsigned 32-bit value exactly; as a signed int, a seed with alpha 0xFF
    // would reach the script as a negative number.
    const QJSValue out = g.function.call({QJSValue(double(seed)), QJSValue(dark)});
    if (out.isError() || !out.isObject()) {
        appLogger().error(QStringLiteral("SchemeGenerator: scheme generation failed"), out.toString());
        return std::nullopt;
    }
    ColorScheme s;
    s.dark = dark;
    int found = 0;
    QJSValueIterator it(out);
    while (it.hasNext()) {
        it.next();
        // The one role whose words stand in another order here: it has to become onInverseSurface
        // to match the member's name.
        const QString name = camelCase(
            it.name() == QLatin1String("inverse_on_surface") ? QStringLiteral("on_inverse_surface") : it.name());
        for (const ColorScheme::Role &r : ColorScheme::roles()) {
            if (name == QLatin1String(r.name)) {
                s.*(r.member) = argb(quint32(it.value().toNumber()));
                ++found;
            }
        }
    }
    // Roles the reference leaves to the toolkit.
    s.shadow = QColor(0, 0, 0);
    s.scrim = QColor(0, 0, 0);
    // Copied after the loop, once primary and surfaceContainerHighest have their generated values.
    s.surfaceTint = s.primary;
    s.surfaceVariant = s.surfaceContainerHighest;
    // Up to four roles may go unmatched, as many as are filled in by hand above. With more
    // missing, the scheme would hold unset colours, so it is refused.
    if (found < int(ColorScheme::roles().size()) - 4) {
        appLogger().error(QStringLiteral("SchemeGenerator: scheme generation failed"),
                          QStringLiteral("only %1 roles").arg(found));
        return std::nullopt;
    }
    // Only an accepted scheme is kept. A failed call leaves no entry, so the next request runs the
    // script again.
    g.cache.insert(key, s);
    return s;
}

namespace {

// Schemes of other seeds are kept on disk, keyed by the bundle, seed and brightness, so the generator's
// engine (a 200 KB script in an engine of its own) runs once per seed rather than at every start.
QString diskCachePath(QRgb seed, bool dark)
{
    Generator &g = generator();
    if (g.bundleId.isEmpty()) {
        QFile file(QString::fromLatin1(kBundle));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Hashed once per process. A changed bundle gets another id, so files written under the
        // former one are no longer looked up.
        g.bundleId = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
    }
    const QString dir = paths::cacheDir();
    // An empty path switches the disk cache off: readCachedScheme finds nothing and
    // writeCachedScheme returns at once.
    if (dir.isEmpty())
        return {};
    // Seed 0xFF4CAF50 in light ends in "-ff4caf50-light.json"; the padding keeps the seed at eight
    // digits when its alpha is small.
    return QDir(dir).filePath(QStringLiteral("color-schemes/%1-%2-%3.json")
                                  .arg(QString::fromLatin1(g.bundleId))
                                  .arg(seed, 8, 16, QLatin1Char('0'))
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

std::optional<ColorScheme> readCachedScheme(const QString &path, bool dark)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Broken JSON yields an empty object here, so it fails at the first role below like a file
    // that lacks one.
    const QJsonObject roles = QJsonDocument::fromJson(file.readAll()).object();
    ColorScheme s;
    s.dark = dark;
    for (const ColorScheme::Role &r : ColorScheme::roles()) {
        const QColor c = QColor::fromString(roles.value(QLatin1String(r.name)).toString());
        if (!c.isValid())
            return std::nullopt; // damaged or of another layout: generated again
        s.*(r.member) = c;
    }
    return s;
}

void writeCachedScheme(const QString &path, const ColorScheme &s)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QJsonObject roles;
    for (const ColorScheme::Role &r : ColorScheme::roles())
        roles.insert(QLatin1String(r.name), (s.*(r.member)).name(QColor::HexArgb));
    // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted write
    // leaves no half-written scheme under this name.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(roles).toJson(QJsonDocument::Compact));
        if (!file.commit())
            appLogger().warning(QStringLiteral("SchemeGenerator: scheme cache not written"), path);
    }
}

} // namespace

ColorScheme schemeFromSeed(QRgb seed, bool dark)
{
    // The default seed's scheme is built in (and checked against the generator by the tests).
    if (seed == kDefaultSeed)
        return baselineScheme(dark);
    Generator &g = generator();
    // Must stay the same formula as in generateScheme, since both use the one cache.
    const quint64 key = (quint64(seed) << 1) | (dark ? 1 : 0);
    if (auto it = g.cache.constFind(key); it != g.cache.constEnd())
        return *it;
    const QString path = diskCachePath(seed, dark);
    if (auto cached = readCachedScheme(path, dark)) {
        // Kept in memory so the file is read once; this path neither starts the engine nor counts
        // as a run.
        g.cache.insert(key, *cached);
        return *cached;
    }
    // generateScheme has already put the scheme in the memory cache, so only the file is left to
    // write.
    if (auto s = generateScheme(seed, dark)) {
        writeCachedScheme(path, *s);
        return *s;
    }
    // Not cached under this seed, so a later call can still get the seed's own scheme.
    return baselineScheme(dark);
}

// Schemes from the built-in table or the disk do not raise this number.
int schemeGeneratorRuns() { return generator().runs; }

// Leaves the engine, the run count and the files alone, so the next request for a stored seed is
// answered from disk.
void forgetSchemesInMemory() { generator().cache.clear(); }

ColorScheme baselineScheme(bool dark)
{
    // The generator's output for the default seed, kept so a broken generator still leaves a theme.
    ColorScheme s;
    s.dark = dark;
    // Takes the light value first, then the dark one: primary is 0xff65558f in light and
    // 0xffcfbdfe in dark.
    auto set = [&](QColor ColorScheme::*m, quint32 light, quint32 darkValue) { s.*m = argb(dark ? darkValue : light); };
    set(&ColorScheme::primary, 0xff65558f, 0xffcfbdfe);
    set(&ColorScheme::onPrimary, 0xffffffff, 0xff36275d);
    set(&ColorScheme::primaryContainer, 0xffe9ddff, 0xff4d3d75);
    set(&ColorScheme::onPrimaryContainer, 0xff4d3d75, 0xffe9ddff);
    set(&ColorScheme::inversePrimary, 0xffcfbdfe, 0xff65558f);
    set(&ColorScheme::secondary, 0xff625b71, 0xffcbc2db);
    set(&ColorScheme::onSecondary, 0xffffffff, 0xff332d41);
    set(&ColorScheme::secondaryContainer, 0xffe8def8, 0xff4a4458);
    set(&ColorScheme::onSecondaryContainer, 0xff4a4458, 0xffe8def8);
    set(&ColorScheme::tertiary, 0xff7e5260, 0xffefb8c8);
    set(&ColorScheme::onTertiary, 0xffffffff, 0xff4a2532);
    set(&ColorScheme::tertiaryContainer, 0xffffd9e3, 0xff633b48);
    set(&ColorScheme::onTertiaryContainer, 0xff633b48, 0xffffd9e3);
    set(&ColorScheme::error, 0xffba1a1a, 0xffffb4ab);
    set(&ColorScheme::onError, 0xffffffff, 0xff690005);
    set(&ColorScheme::errorContainer, 0xffffdad6, 0xff93000a);
    set(&ColorScheme::onErrorContainer, 0xff93000a, 0xffffdad6);
    set(&ColorScheme::background, 0xfffdf7ff, 0xff141218);
    set(&ColorScheme::onBackground, 0xff1d1b20, 0xffe6e0e9);
    set(&ColorScheme::surface, 0xfffdf7ff, 0xff141218);
    set(&ColorScheme::onSurface, 0xff1d1b20, 0xffe6e0e9);
    set(&ColorScheme::onSurfaceVariant, 0xff49454e, 0xffcac4cf);
    set(&ColorScheme::surfaceDim, 0xffded8e0, 0xff141218);
    set(&ColorScheme::surfaceBright, 0xfffdf7ff, 0xff3b383e);
    set(&ColorScheme::surfaceContainerLowest, 0xffffffff, 0xff0f0d13);
    set(&ColorScheme::surfaceContainerLow, 0xfff8f2fa, 0xff1d1b20);
    set(&ColorScheme::surfaceContainer, 0xfff2ecf4, 0xff211f24);
    set(&ColorScheme::surfaceContainerHigh, 0xffece6ee, 0xff2b292f);
    set(&ColorScheme::surfaceContainerHighest, 0xffe6e0e9, 0xff36343a);
    set(&ColorScheme::inverseSurface, 0xff322f35, 0xffe6e0e9);
    set(&ColorScheme::onInverseSurface, 0xfff5eff7, 0xff322f35);
    set(&ColorScheme::outline, 0xff7a757f, 0xff948f99);
    set(&ColorScheme::outlineVariant, 0xffcac4cf, 0xff49454e);
    s.shadow = QColor(0, 0, 0);
    s.scrim = QColor(0, 0, 0);
    // These two copy roles set above, so they must come after them, as in generateScheme.
    s.surfaceTint = s.primary;
    s.surfaceVariant = s.surfaceContainerHighest;
    return s;
}

} // namespace pm::theme
