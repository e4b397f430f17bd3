// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// A sign-in handed over by the program that started this one (the demo's launcher opening a
/// second window as another account). It comes as "user\npassword\n" on an inherited pipe whose
/// descriptor PELLMAR_SIGN_IN_FD names: the password never travels on a command line (which any
/// local user can list) or in a file.
struct HandedOverSignIn {
    QString username;
    QString password;
};

/// Reads the hand-over once, at start-up, and closes the descriptor and drops the variable at once,
/// so nothing the program starts later inherits either. Without the variable it does nothing.
void receiveSignInHandOver();

/// True while a received hand-over waits for the sign-in screen.
[[nodiscard]] bool signInHandedOver();

/// The handed-over sign-in, once; later calls answer none.
[[nodiscard]] std::optional<HandedOverSignIn> takeSignInHandOver();

} // namespace pm
