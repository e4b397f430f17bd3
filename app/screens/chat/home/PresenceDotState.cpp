// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresenceDotState.h"

#include "services/api/info/FeatureFlags.h"
#include "services/realtime/PresenceService.h"

namespace pm {

// Combines a uid, the presence service and the feature switch into one online flag that is worked
// out on each read, with a change in any of the three announced by the same signal.
PresenceDotState::PresenceDotState(QObject *parent) : QObject(parent)
{
    connect(&PresenceService::instance(), &PresenceService::changed, this, &PresenceDotState::changed);
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &PresenceDotState::changed);
}

void PresenceDotState::setUid(const QVariant &uid)
{
    std::optional<qint64> next;
    bool ok = false;
    const int type = uid.metaType().id();
    // Numbers from QML may arrive as an integer or a double. Digits in a string are refused, and
    // zero or a negative number counts as no uid.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) {
        const qint64 n = uid.toLongLong(&ok);
        if (ok && n > 0)
            next = n;
    }
    if (next == m_uid)
        return;
    m_uid = next;
    emit changed();
}

bool PresenceDotState::online() const
{
    return m_uid && FeatureFlags::instance().presenceEnabled() && PresenceService::instance().isOnline(*m_uid);
}

} // namespace pm
