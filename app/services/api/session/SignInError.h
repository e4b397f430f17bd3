// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

namespace pm {

/// Why a sign-in did not end in a session. One list for the sign-in call, the password
/// sign-in and its commit; the screen turns it into a text in one place.
enum class SignInError {
    emptyFields, // nothing was sent: a field is empty
    userNotFound,
    credentials,  // the server refused the password
    sessionLimit, // too many devices hold a token of this account
    pendingActivation,
    banned,
    duplicateSession,     // another copy of the client holds this account on this server
    serverKeyRejected,    // the server's key is not one a password may be sealed with
    keyDeclined,          // the user chose "Disconnect from Server" at the first key
    externalNotLinked,    // the platform account has no chat account and none may be created
    externalTokenInvalid, // the server does not trust the platform's token
    network,              // no answer came
    server,               // the server answered with something the client cannot use
};

} // namespace pm
