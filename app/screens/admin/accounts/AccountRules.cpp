// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountRules.h"

namespace pm::admin {

// Reduces role text to one of four names and derives from two such names what a viewer may do to
// an account, and from one which roles the viewer may hand out. The other functions pass their
// input through accountRole first, so " Root " counts as root and an empty or unknown role as a
// plain user.
QString accountRole(const QString &stat)
{
    const QString role = stat.trimmed().toLower();
    if (role == QLatin1String("root") || role == QLatin1String("admin") || role == QLatin1String("banned"))
        return role;
    return QStringLiteral("user");
}

AccountActions accountActions(const QString &viewerRole, const QString &targetRole, bool own)
{
    const QString viewer = accountRole(viewerRole);
    const QString target = accountRole(targetRole);
    AccountActions a;
    if (viewer != QLatin1String("root") && viewer != QLatin1String("admin"))
        return a;
    a.devices = true;
    a.punish = !own;
    // An admin's reach ends below admin; root's covers everyone but itself for the harsh actions.
    const bool below = viewer == QLatin1String("root")
        || (target != QLatin1String("admin") && target != QLatin1String("root"));
    a.edit = below || own;
    // An admin facing another admin has below false and keeps only devices; on its own account it
    // keeps edit as well.
    a.changeRole = below && !own;
    a.ban = below && !own;
    a.remove = below && !own;
    a.punish = a.punish && below;
    return a;
}

QStringList roleChoices(const QString &viewerRole)
{
    if (accountRole(viewerRole) == QLatin1String("root"))
        return {QStringLiteral("user"), QStringLiteral("admin"), QStringLiteral("root"), QStringLiteral("banned")};
    return {QStringLiteral("user"), QStringLiteral("banned")};
}

} // namespace pm::admin
