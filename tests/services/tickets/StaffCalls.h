// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/PmApiClient.h"
#include "shell/root/ServiceWiring.h"

namespace pm::test {

/// For its lifetime requests carry only the uid and password they are given, not the signed-in
/// session's token: a second account (the staff) speaks to the server beside the user.
class StaffCalls {
public:
    StaffCalls()
    {
        PmApiClient::instance().setCredentialSource([] { return SessionCredentials{}; });
    }
    ~StaffCalls() { root::wireSession(); }
    StaffCalls(const StaffCalls &) = delete;
    StaffCalls &operator=(const StaffCalls &) = delete;
};

} // namespace pm::test
