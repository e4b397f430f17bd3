// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/session/SignInError.h"

#include <QString>

namespace pm {

/// What the login screen says for a sign-in that did not end in a session, in language.
[[nodiscard]] QString signInErrorText(SignInError error, const QString &language);
/// What the external sign-in says for the code its session step answered, in language.
[[nodiscard]] QString externalSignInErrorText(SignInError error, const QString &language);
/// The notice after a sign-in the server answered in the legacy form only.
[[nodiscard]] QString jwtDowngradedText(const QString &language);

} // namespace pm
