// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumSigner.h"

#include "services/api/session/AuthState.h"

namespace pm {

// Pairs the uid and password from AuthState, giving none if either is absent; an empty password
// that is present still counts.
std::optional<ForumSigner> currentForumSigner()
{
    const std::optional<qint64> uid = AuthState::instance().uid();
    const std::optional<QString> password = AuthState::instance().password();
    if (!uid || !password)
        return std::nullopt;
    return ForumSigner(*uid, *password);
}

} // namespace pm
