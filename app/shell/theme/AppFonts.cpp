// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppFonts.h"

#include "core/Log.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace pm {

namespace fonts {

namespace {
constexpr auto kIconFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr auto kCjkFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

void ensureFamily(const char *family, const char *file)
{
    if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
        return;
    if (!QFile::exists(QString::fromLatin1(file)) || QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
        appLogger().warning(QStringLiteral("AppFonts: font not available: ") + QString::fromLatin1(family),
                            QString::fromLatin1(file));
}
} // namespace

void ensureAppFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ensureFamily(kCjkFamily, kCjkFile);
    ensureFamily(kIconFamily, kIconFile);
    QFont::insertSubstitution(QString::fromLatin1(kDefaultFamily), QString::fromLatin1(kCjkFamily));
}

bool hasFamily(const QString &family)
{
    if (family == QLatin1String(kDefaultFamily))
        return QFontDatabase::hasFamily(QString::fromLatin1(kCjkFamily));
    return QFontDatabase::hasFamily(family);
}

} // namespace fonts

MaterialIcons::MaterialIcons(QObject *parent) : QObject(parent) { fonts::ensureAppFonts(); }

} // namespace pm
