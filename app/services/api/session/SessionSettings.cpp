// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionSettings.h"

#include "core/Detached.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/settings/SettingsStore.h"

namespace pm::session_settings {

namespace {
// Gives the session code typed access to the shared settings store. Reads and writes go through
// store(), which starts loading on demand and returns without waiting for it. Reads answer
// directly from the store, while the two writers are coroutines that turn a thrown std::exception
// into a logged false.
SettingsStore &store()
{
    auto &s = SettingsStore::instance();
    if (!s.isLoaded()) {
        // Opening the preferences does not wait; a store that cannot open reads as defaults.
        runDetached(s.ensureLoaded(), QStringLiteral("Session settings: loading"));
    }
    return s;
}
} // namespace

bool get(const settings::Setting<bool> &setting) { return store().get(setting); }

QString get(const settings::Setting<QStringView> &setting) { return store().get(setting); }

std::optional<Json> getJson(const QString &key) { return store().getJson(key); }

// Key and value are taken by value so that the coroutine owns them while the write is pending; the
// key is needed again for the warning.
QCoro::Task<bool> setText(QString key, QString value)
{
    try {
        co_await store().set(key, value);
        co_return true;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("Session settings: writing ") + key + QStringLiteral(" failed"),
                            QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> setJson(QString key, Json object)
{
    try {
        co_await store().setJson(key, object);
        co_return true;
    } catch (const std::exception &e) {
        // The log names the key and the error but not the value.
        appLogger().warning(QStringLiteral("Session settings: writing ") + key + QStringLiteral(" failed"),
                            QString::fromUtf8(e.what()));
    }
    co_return false;
}

} // namespace pm::session_settings
