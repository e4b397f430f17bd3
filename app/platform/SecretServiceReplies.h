// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantList>

// How the secure storage reads the replies of its own bus calls to the Secret Service and the
// bus. A reply is given as plain values (was it a method reply, and its arguments as QtDBus hands
// them over), so that any reply, however odd, can be handed to them without a bus.
namespace pm::platform {

/// Properties.Get(Collection, "Locked"): whether the collection says it is locked. An error
/// reply, no arguments or a value that is no variant say nothing, which counts as unlocked.
[[nodiscard]] bool collectionLockedFromReply(bool isReply, const QVariantList &arguments);

/// NameHasOwner: whether the bus says the name has an owner now.
[[nodiscard]] bool nameOwnedFromReply(bool isReply, const QVariantList &arguments);

/// ListActivatableNames: whether the bus can start the name on demand (listed exactly).
[[nodiscard]] bool nameActivatableFromReply(bool isReply, const QVariantList &arguments, const QString &name);

} // namespace pm::platform
