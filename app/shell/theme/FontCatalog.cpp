// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontCatalog.h"

#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "shell/theme/AppFonts.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>

#include <algorithm>

namespace pm::fontcatalog {

// Lists the fonts a user can choose and turns a chosen name into a family Qt can draw with. The
// installed families are read once and kept, and fontChoices() puts the fixed entries before them.
// loadFontFamily() tries the fixed names, then that list, then font files found by base name under
// fontFolders(), which it registers with Qt. Since the list is not read again, families loaded
// from files are remembered separately.
const QStringList &systemFontNames()
{
    static const QStringList names = [] {
        QStringList out;
        try {
            fonts::ensureAppFonts();
            const QString icons = QString::fromLatin1(fonts::kIconFamily);
            for (const QString &family : QFontDatabase::families()) {
                // The bundled icon font draws no letters.
                if (family != icons && !QFontDatabase::isPrivateFamily(family))
                    out.append(family);
            }
            std::sort(out.begin(), out.end());
            // std::unique removes only neighbouring repeats, so it depends on the sort before it.
            out.erase(std::unique(out.begin(), out.end()), out.end());
        } catch (...) {
            appLogger().error(QStringLiteral("Failed to get system font list"));
            // A partly filled list is dropped, and the empty one is then kept for the rest of the
            // run.
            out.clear();
        }
        return out;
    }();
    return names;
}

const QStringList &fontChoices()
{
    static const QStringList choices = [] {
        QStringList out{kSystemDefault, kNotoSansSc, kCustom};
        for (const QString &name : systemFontNames())
            if (!out.contains(name))
                out.append(name);
        return out;
    }();
    return choices;
}

namespace {
QStringList &testFolders()
{
    static QStringList folders;
    return folders;
}
} // namespace

QStringList fontFolders()
{
    // Folders set for tests replace the real ones instead of adding to them; setting an empty list
    // brings the real ones back.
    if (!testFolders().isEmpty())
        return testFolders();
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    roots << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    return roots;
}

void setFontFoldersForTests(const QStringList &folders) { testFolders() = folders; }

QHash<QString, QString> installedFontFiles()
{
    QHash<QString, QString> out;
    for (const QString &root : fontFolders()) {
        QDirIterator it(root, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            // The first file with a base name wins, so earlier roots take precedence: with
            // "Demo.ttf" in one root and "Demo.otf" in a later one, "Demo" leads to the first. A
            // folder reached through two roots adds nothing the second time.
            if (!out.contains(file.completeBaseName()))
                out.insert(file.completeBaseName(), file.absoluteFilePath());
        }
    }
    return out;
}

std::optional<QString> loadFontFamily(const QString &name)
{
    // None stands for the system default here and for a failed load further down; only the failure
    // is logged.
    if (name == kSystemDefault || name.isEmpty())
        return std::nullopt;
    fonts::ensureAppFonts();
    if (name == kNotoSansSc)
        return kNotoSansSc;
    if (systemFontNames().contains(name))
        return name;
    // Once per run and name: a file loaded before answers its family again.
    static QHash<QString, std::optional<QString>> loaded;
    if (const auto it = loaded.constFind(name); it != loaded.constEnd())
        return *it;
    std::optional<QString> family;
    const QString path = installedFontFiles().value(name);
    if (!path.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(path);
        // A negative id means Qt could not load the file; the empty list then leaves family unset
        // and leads to the error below.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.first();
    }
    if (!family) {
        appLogger().error(QStringLiteral("Failed to load system font: ") + name);
        return std::nullopt; // not kept: a file installed later loads at the next try
    }
    // The theme draws with the stored name: it must find the file's family.
    if (*family != name)
        QFont::insertSubstitution(name, *family);
    loaded.insert(name, family);
    return family;
}

std::optional<QString> migratedFontValue(const QString &stored)
{
    if (stored == QLatin1String("noto"))
        return kNotoSansSc;
    if (stored == QLatin1String("system"))
        return kSystemDefault;
    // None tells the caller that the stored value is neither of these two spellings.
    return std::nullopt;
}

QString fontChoiceLabel(const QString &choice)
{
    if (choice == kSystemDefault)
        return L10n::instance().settingsText(QStringLiteral("settingsFontSystem"));
    if (choice == kNotoSansSc)
        return L10n::instance().settingsText(QStringLiteral("settingsFontNoto"));
    if (choice == kCustom)
        return L10n::instance().settingsText(QStringLiteral("settingsFontCustomOption"));
    // Any other choice is a font's own family name, which is shown untranslated.
    return choice;
}

} // namespace pm::fontcatalog
