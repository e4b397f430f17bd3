// SPDX-License-Identifier: GPL-3.0-or-later
// The server switches cached in the preferences by an earlier run, read at start-up before
// /info answers. The first input byte picks the form: even, the rest is the cached text (as the
// program stores it, a JSON text inside the file); odd, the rest is the whole preferences file.
// Whatever is there, the load ends with nine switches; switches the program caches then read
// back as the same after a restart, and a cache that is no JSON object leaves every switch on.
#include "PrefsFuzz.h"

#include "core/Json.h"
#include "core/Service.h"
#include "services/api/info/FeatureFlags.h"
#include "services/settings/PrefsKeys.h"

using namespace pm;

namespace {

FeatureFlags &freshFlags()
{
    ServiceRegistry::destroyAllForTests();
    return FeatureFlags::instance();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    (void)fuzz::preferences();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest = fuzz::bytes(data + 1, size - 1);
    std::optional<QString> cached;
    if (data[0] & 1) {
        fuzz::loadPreferencesFile(rest);
    } else {
        Json file = Json::object();
        const QString text = QString::fromUtf8(rest);
        file[json::toStd(prefs::cachedFeatureFlags.key.toString())] = json::toStd(text);
        fuzz::loadPreferencesFile(json::dump(file));
        cached = text;
    }

    FeatureFlags &flags = freshFlags();
    flags.loadCached();
    if (!flags.cacheLoaded())
        fuzz::fail("the cache load did not run");
    if (cached) {
        const auto parsed = json::parse(*cached);
        if ((!parsed || !parsed->is_object()) && !(flags.features() == ServerFeatures{}))
            fuzz::fail("a cache that is no object turned a switch off");
    }

    // What this run caches the next run reads, whatever else the file held.
    ServerFeatures next = flags.features();
    next.forum = !next.forum;
    next.presence = !next.presence;
    flags.update(next);
    platform::PreferencesChannel &prefs = fuzz::preferences();
    (void)prefs.filePath(); // lets the write land
    prefs.reload();
    fuzz::keepWritten(prefs.filePath(), "\x01");
    FeatureFlags &restarted = freshFlags();
    restarted.loadCached();
    if (!(restarted.features() == next))
        fuzz::fail("the cached switches read back as others");
    return 0;
}
