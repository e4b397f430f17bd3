// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few AppKit calls the runner needs; compiled only on Apple platforms.
namespace pm::runner::mac {
void activateIgnoringOtherApps();
}
