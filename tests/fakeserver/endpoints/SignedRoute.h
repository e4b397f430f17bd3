// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <functional>

namespace pm::fake {

/// The answer of an envelope path to a caller whose credentials hold.
using SignedAnswer = std::function<SecretReply(FakeServer &, const Account &caller, const Json &inner)>;

/// An envelope path that refuses, as the server does, a request whose credentials do not hold.
inline void signedRoute(FakeServer &server, const char *path, SignedAnswer answer)
{
    server.secretRoute(QString::fromLatin1(path), [answer = std::move(answer)](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        return answer(call.server, *caller.account, call.inner);
    });
}

} // namespace pm::fake
