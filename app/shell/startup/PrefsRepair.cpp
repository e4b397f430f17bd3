// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrefsRepair.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/SetAside.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace pm {

namespace {

// Restores a damaged preferences file and drops a saved window position that lies far outside the
// first display. checkPrefsIntegrity() drives both steps: the file comes first, so the position is
// then read from a store that has been reloaded if the file was replaced. A damaged file is copied
// aside before an empty object replaces it, and one that cannot be opened is moved aside.
// preferences() yields null when the store is missing or unavailable, and its callers turn that
// into an exception.
platform::PreferencesChannel *preferences()
{
    auto *p = platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    return (p && p->isAvailable()) ? p : nullptr;
}

// The damaged file is kept before anything overwrites it.
QString keepBackup(const QString &path) { return files::keepCopy(path, QStringLiteral(".corrupt")); }

bool writeEmptyObject(const QString &path, QString *error)
{
    QSaveFile file(path); // written beside, flushed to disk, then renamed over the old one
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The result of write() needs no check of its own: QSaveFile remembers a failed write, and
    // commit() then fails and leaves the old file in place.
    file.write("{}");
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// True means the file was replaced or moved aside and the store reloaded. False covers a missing,
// blank or valid file as well as a failed repair, which shows only in the log.
QCoro::Task<bool> repairPrefsFile()
{
    try {
        auto *prefs = preferences();
        if (!prefs)
            throw std::runtime_error("the preferences store is not available");
        const QString path = prefs->filePath();
        if (path.isEmpty() || !QFileInfo::exists(path))
            co_return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // What cannot be read is never written over: it is moved aside whole and the store starts
            // empty; the user is told as for a repaired file.
            const QString reason = file.errorString();
            // An empty name counts as a failed move. The throw then ends in the catch below, which
            // logs why the file could not be opened and returns false without a reload.
            const QString aside = files::setAside(path, QStringLiteral(".corrupt"));
            if (aside.isEmpty())
                throw std::runtime_error(reason.toStdString());
            appLogger().error(QStringLiteral("Failed while checking shared preferences file integrity."),
                              reason + QStringLiteral("; the file was moved aside as ") + aside);
            prefs->reload();
            co_return true;
        }
        const QByteArray text = file.readAll();
        file.close();
        // A file of zero bytes or of white space alone does not count as damaged: it is neither
        // copied nor rewritten.
        if (text.trimmed().isEmpty())
            co_return false;

        QString parseError;
        const auto parsed = json::parse(QByteArrayView(text), &parseError);
        // Valid JSON is not enough, the root must be an object: [1] or 42 parses and is still
        // reset below, with a warning instead of an error.
        if (parsed && parsed->is_object())
            co_return false;

        const QString backup = keepBackup(path);
        if (backup.isEmpty()) {
            appLogger().error(QStringLiteral("Failed to rewrite corrupted shared preferences file."),
                              QStringLiteral("could not keep a backup of ") + path
                                  + QStringLiteral("; the file is left as it is"));
            co_return false;
        }
        QString writeError;
        if (!writeEmptyObject(path, &writeError)) {
            appLogger().error(QStringLiteral("Failed to rewrite corrupted shared preferences file."), writeError);
            co_return false;
        }
        // The reload has to follow the commit, otherwise the store would read the damaged content
        // again.
        prefs->reload();
        if (parsed)
            appLogger().warning(QStringLiteral("Shared preferences file had an invalid root JSON value and was reset."),
                                QStringLiteral("previous content kept in ") + backup);
        else
            appLogger().error(QStringLiteral("Shared preferences JSON parse failed and the file was reset."),
                              parseError + QStringLiteral("; previous content kept in ") + backup);
        co_return true;
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("Failed while checking shared preferences file integrity."),
                          QString::fromUtf8(e.what()));
        co_return false;
    }
}

std::optional<QSizeF> displayLogicalSize(const platform::DisplayInfoChannel::Display &display)
{
    if (display.physicalSize.width() <= 0 || display.physicalSize.height() <= 0) {
        appLogger().debug(
            QStringLiteral("Skipping saved window position recovery because display information is not ready yet."));
        return std::nullopt;
    }
    const double ratio = display.devicePixelRatio == 0 ? 1.0 : display.devicePixelRatio;
    return QSizeF(display.physicalSize.width() / ratio, display.physicalSize.height() / ratio);
}

bool recoverWindowPosition(platform::PreferencesChannel &prefs,
                           const QList<platform::DisplayInfoChannel::Display> &displays)
{
    const auto x = prefs::get(prefs, prefs::windowX);
    const auto y = prefs::get(prefs, prefs::windowY);
    if (!x || !y)
        return false;
    if (displays.isEmpty())
        return false;
    const auto screen = displayLogicalSize(displays.first());
    if (!screen)
        return false;
    const double W = screen->width();
    const double H = screen->height();
    // On a 1920 by 1080 screen a frame of the fallback size is kept while x lies between -3200 and
    // 3840 and y between -1880 and 2160, ends excluded. At x = -3200 the right edge is -1920,
    // which is not greater than -W, so the position is reset.
    const double w = prefs::get(prefs, prefs::windowWidth).value_or(1280.0);
    const double h = prefs::get(prefs, prefs::windowHeight).value_or(800.0);
    // Keep a frame that overlaps the screen grown by one screen size on every side.
    if (*x + w > -W && *x<2 * W && * y + h> - H && *y < 2 * H)
        return false;
    // Both keys go together, and readWindowOptions() then centres the window; the saved size
    // stays.
    prefs::remove(prefs, prefs::windowX);
    prefs::remove(prefs, prefs::windowY);
    appLogger().warning(
        QStringLiteral("Saved window position was far outside the current screen bounds and was reset."));
    return true;
}

// A missing or unavailable display channel becomes an empty list, which the other overload answers
// with false, so the position is left alone.
QCoro::Task<bool> recoverWindowPosition(platform::PreferencesChannel &prefs)
{
    auto *info = platform::PlatformRegistry::instance().get<platform::DisplayInfoChannel>(
        platform::names::kDisplayInfo);
    const QList<platform::DisplayInfoChannel::Display> displays = (info && info->isAvailable())
        ? info->displays()
        : QList<platform::DisplayInfoChannel::Display>{};
    co_return recoverWindowPosition(prefs, displays);
}

QCoro::Task<PrefsRepairResult> checkPrefsIntegrity(bool repair)
{
    PrefsRepairResult result;
    if (repair)
        result.repaired = co_await repairPrefsFile();
    auto *prefs = preferences();
    // repairPrefsFile() catches its own failure to find the store, so this check is what makes a
    // missing store stop the caller, with repair on or off.
    if (!prefs)
        throw std::runtime_error("checkPrefsIntegrity: the preferences store is not available");
    if (repair)
        co_await recoverWindowPosition(*prefs);
    co_return result;
}

} // namespace pm
