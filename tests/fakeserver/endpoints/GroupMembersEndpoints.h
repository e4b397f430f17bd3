// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The members, roles and enter hint of a group are the group state of GroupEndpoints.h.
#include "GroupEndpoints.h"
