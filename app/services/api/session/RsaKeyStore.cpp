// SPDX-License-Identifier: GPL-3.0-or-later
#include "RsaKeyStore.h"

#include "RsaKeyTrust.h"
#include "SessionSettings.h"
#include "core/Json.h"
#include "core/Log.h"

namespace pm {

void RsaKeyStore::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (const auto saved = session_settings::getJson(QString::fromLatin1(kSavedKeysSetting))) {
        for (auto it = saved->begin(); it != saved->end(); ++it) {
            const QString value = it.value().is_string() ? json::toQt(it.value().get<std::string>())
                                                         : json::dumpString(it.value());
            m_savedKeys.insert(json::toQt(it.key()), value);
        }
    }
    const QString dismissed = session_settings::getText(QString::fromLatin1(kDismissedSetting));
    for (const QString &part : dismissed.split(QLatin1Char('\n'))) {
        const QString a = part.trimmed();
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

bool RsaKeyStore::saveKey(const QString &pem, const QString &authority)
{
    ensureLoaded();
    const QString normalized = normalizePem(pem);
    if (normalized.isEmpty())
        return false;
    m_savedKeys.insert(authority, normalized);
    if (m_dismissed.remove(authority))
        m_dismissedOrder.removeAll(authority);
    writeSavedKeys();
    writeDismissed();
    emit changed();
    return true;
}

void RsaKeyStore::dismiss(const QString &authority)
{
    ensureLoaded();
    if (m_dismissed.contains(authority))
        return;
    m_dismissed.insert(authority);
    m_dismissedOrder << authority;
    writeDismissed();
    emit changed();
}

void RsaKeyStore::writeSavedKeys()
{
    Json object = Json::object();
    for (auto it = m_savedKeys.constBegin(); it != m_savedKeys.constEnd(); ++it)
        object[json::toStd(it.key())] = json::toStd(it.value());
    session_settings::setJson(QString::fromLatin1(kSavedKeysSetting), object);
}

void RsaKeyStore::writeDismissed()
{
    session_settings::setText(QString::fromLatin1(kDismissedSetting), m_dismissedOrder.join(QLatin1Char('\n')));
}

} // namespace pm
