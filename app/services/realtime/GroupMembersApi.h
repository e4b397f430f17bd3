// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The member list request lives with the other group requests.
#include "services/api/GroupsApi.h"
