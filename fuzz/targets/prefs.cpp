// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences file as found on disk: the store's own load, everything read from it at
// start-up (window frame, server list), and the start-up repair of a damaged file.
#include "AwaitTask.h"
#include "FuzzSupport.h"

#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/ServerEntry.h"
#include "shell/startup/PrefsRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pm;
using Display = platform::DisplayInfoChannel::Display;

namespace {

platform::PreferencesChannel *s_prefs = nullptr;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList backups()
{
    const QFileInfo info(s_prefs->filePath());
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
}

// What start-up reads from the store, whatever state the file is in.
void readEverything()
{
    for (const QString &key : s_prefs->keys()) {
        if (!s_prefs->contains(key))
            fuzz::fail("a listed key is not there", key.toUtf8());
        (void)json::fromVariant(s_prefs->value(key));
    }
    const QList<Display> displays{{QStringLiteral("main"), QSizeF(3840, 2160), 2.0, QRectF(0, 0, 1920, 1080)}};
    (void)recoverWindowPosition(*s_prefs, displays);
    (void)serverstore::load(s_prefs);
    try {
        (void)serverstore::selected(s_prefs);
    } catch (const std::runtime_error &) {}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    auto prefs = std::make_unique<runner::JsonFilePreferences>(QString(platform::names::kPreferences));
    s_prefs = prefs.get();
    platform::PluginRegistrar(platform::PlatformRegistry::instance(), QStringLiteral("fuzz"))
        .registerChannel(std::move(prefs));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    const QString path = s_prefs->filePath();

    // Repair off: the store reads the file as it is.
    fuzz::writeFile(path, input);
    s_prefs->reload();
    readEverything();

    // Repair on: a file that is not a JSON object is kept aside and replaced by "{}".
    // What start-up wrote back lands first (filePath() waits for it), so the file is the input again.
    fuzz::writeFile(s_prefs->filePath(), input);
    s_prefs->reload();
    const auto finished = test::awaitTask(repairPrefsFile(), fuzz::kTaskDeadlineMs);
    if (!finished)
        fuzz::fail("the repair never ended");
    const bool repaired = *finished;
    const auto parsed = json::parse(input);
    const bool wasObject = parsed && parsed->is_object();
    const bool wasBlank = QByteArray(input.data(), input.size()).trimmed().isEmpty();
    if (repaired == (wasObject || wasBlank))
        fuzz::fail("the repair judged the file wrongly");
    if (repaired) {
        if (readFile(path) != "{}")
            fuzz::fail("a repaired file is not the empty object");
        const QStringList kept = backups();
        if (kept.size() != 1 || readFile(QFileInfo(path).dir().filePath(kept.first())) != input)
            fuzz::fail("the damaged file was not kept as it was");
    } else if (readFile(path) != input) {
        fuzz::fail("a sound file was changed by the repair");
    }
    readEverything();

    for (const QString &name : backups())
        QFile::remove(QFileInfo(path).dir().filePath(name));
    return 0;
}
