// SPDX-License-Identifier: GPL-3.0-or-later
// The real preferences file store, registered once, for the targets whose outside input lives in
// the preferences (drafts, cached switches, settings). Targets using it are listed in
// fuzz/targets.cmake, which builds the store's plug-in source into them.
#pragma once

#include "FuzzSupport.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "plugins/JsonFilePreferences.h"

namespace pm::fuzz {

/// Registers the store (once) and answers it.
inline platform::PreferencesChannel &preferences()
{
    static platform::PreferencesChannel *prefs = [] {
        auto store = std::make_unique<runner::JsonFilePreferences>(QString(platform::names::kPreferences));
        platform::PreferencesChannel *raw = store.get();
        platform::PluginRegistrar(platform::PlatformRegistry::instance(), QStringLiteral("fuzz"))
            .registerChannel(std::move(store));
        return raw;
    }();
    return *prefs;
}

/// Puts the bytes in place as the preferences file and has the store read it.
inline void loadPreferencesFile(QByteArrayView content)
{
    platform::PreferencesChannel &prefs = preferences();
    writeFile(prefs.filePath(), content);
    prefs.reload();
}

} // namespace pm::fuzz
