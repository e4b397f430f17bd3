// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretServiceReplies.h"

#include <QDBusVariant>
#include <QStringList>

namespace pm::platform {

// Each function reduces a D-Bus reply to yes or no, and an error reply or one without arguments
// gives false.
bool collectionLockedFromReply(bool isReply, const QVariantList &arguments)
{
    if (!isReply || arguments.isEmpty())
        return false;
    const QVariant &first = arguments.constFirst();
    // Properties.Get wraps its value in a variant, so even a bare boolean true ends as false here.
    if (first.metaType() != QMetaType::fromType<QDBusVariant>())
        return false;
    return first.value<QDBusVariant>().variant().toBool();
}

bool nameOwnedFromReply(bool isReply, const QVariantList &arguments)
{
    return isReply && !arguments.isEmpty() && arguments.constFirst().toBool();
}

bool nameActivatableFromReply(bool isReply, const QVariantList &arguments, const QString &name)
{
    return isReply && !arguments.isEmpty() && arguments.constFirst().toStringList().contains(name);
}

} // namespace pm::platform
