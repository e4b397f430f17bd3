// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Who may do what to an account, as the server enforces it: staff act on accounts below their
// own rank (root on every other account), nobody bans, deletes or demotes themselves, and only
// root hands out admin or root.
namespace pm::admin {

/// The four roles the screens tell apart: "root", "admin", "banned", anything else "user".
[[nodiscard]] QString accountRole(const QString &stat);

struct AccountActions {
    bool edit = false;
    bool changeRole = false;
    bool ban = false;
    bool punish = false;
    bool devices = false;
    bool remove = false;
    bool operator==(const AccountActions &) const = default;
};

/// The menu entries a viewer of `viewerRole` gets on an account of `targetRole`; `own` when the
/// account is the viewer's.
[[nodiscard]] AccountActions accountActions(const QString &viewerRole, const QString &targetRole, bool own);
/// The roles the viewer may hand out, in the order the dialogs list them.
[[nodiscard]] QStringList roleChoices(const QString &viewerRole);

} // namespace pm::admin
