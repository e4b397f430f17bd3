// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyStore.h"

#include <QPointer>

#include "RsaKeyTrust.h"
#include "SessionSettings.h"
#include "core/Json.h"
#include "core/Log.h"

namespace pm {

// Keeps the accepted server keys and the declined servers in memory and copies them to the session
// settings. Public calls begin with this method, so the settings are read at the first use and
// later calls work on the maps. Changes go to memory first, then the whole list is written out,
// and changed() is emitted once the writing is done. A declined server sits in both a set, for
// lookup, and a list, for its order, and the two must be changed together.
void RsaKeyStore::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (const auto saved = session_settings::getJson(QString::fromLatin1(kSavedKeysSetting))) {
        // A value that is not a JSON string is kept as its dumped JSON text instead of being
        // dropped.
        for (auto it = saved->begin(); it != saved->end(); ++it) {
            const QString value = it.value().is_string() ? json::toQt(it.value().get<std::string>())
                                                         : json::dumpString(it.value());
            m_savedKeys.insert(json::toQt(it.key()), value);
        }
    }
    const QString dismissed = session_settings::get(settings::dismissedRsaKeysV1);
    for (const QString &part : dismissed.split(QLatin1Char('\n'))) {
        const QString a = part.trimmed();
        // Blank and repeated entries are skipped: "a\n\nb\na" loads as a, b.
        if (!a.isEmpty() && !m_dismissed.contains(a)) {
            m_dismissed.insert(a);
            m_dismissedOrder << a;
        }
    }
}

std::optional<QString> RsaKeyStore::getSaved(const QString &authority)
{
    ensureLoaded();
    const auto it = m_savedKeys.constFind(authority);
    return it == m_savedKeys.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<QString> RsaKeyStore::isDismissed(const QString &authority)
{
    ensureLoaded();
    return m_dismissed.contains(authority) ? std::optional(authority) : std::nullopt;
}

QMap<QString, QString> RsaKeyStore::savedKeys()
{
    ensureLoaded();
    return m_savedKeys;
}

QCoro::Task<bool> RsaKeyStore::saveKey(QString pem, QString authority)
{
    ensureLoaded();
    const QString normalized = normalizePem(pem);
    if (normalized.isEmpty())
        co_return false;
    // Replaces any earlier key of this authority. Both collections change before the first
    // suspension, so a lookup made during the write already sees the new key.
    m_savedKeys.insert(authority, normalized);
    if (m_dismissed.remove(authority))
        m_dismissedOrder.removeAll(authority);
    // The store may be destroyed while the write is suspended, so members are touched after it
    // only if self still holds.
    QPointer self(this);
    co_await writeSavedKeys();
    if (!self)
        co_return true;
    co_await writeDismissed();
    if (self)
        emit changed();
    co_return true;
}

QCoro::Task<void> RsaKeyStore::removeKey(QString authority)
{
    ensureLoaded();
    // Nothing is written or signalled when no key was stored for authority.
    if (!m_savedKeys.remove(authority))
        co_return;
    QPointer self(this);
    co_await writeSavedKeys();
    if (self)
        emit changed();
}

QCoro::Task<void> RsaKeyStore::dismiss(QString authority)
{
    ensureLoaded();
    if (m_dismissed.contains(authority))
        co_return;
    m_dismissed.insert(authority);
    m_dismissedOrder << authority;
    QPointer self(this);
    co_await writeDismissed();
    if (self)
        emit changed();
}

QCoro::Task<void> RsaKeyStore::writeSavedKeys()
{
    Json object = Json::object();
    for (auto it = m_savedKeys.constBegin(); it != m_savedKeys.constEnd(); ++it)
        object[json::toStd(it.key())] = json::toStd(it.value());
    co_await session_settings::setJson(QString::fromLatin1(kSavedKeysSetting), object);
}

QCoro::Task<void> RsaKeyStore::writeDismissed()
{
    co_await session_settings::setText(QString::fromLatin1(kDismissedSetting),
                                       m_dismissedOrder.join(QLatin1Char('\n')));
}

} // namespace pm
