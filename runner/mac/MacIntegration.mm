// SPDX-License-Identifier: GPL-3.0-or-later
#include "MacIntegration.h"

#import <AppKit/AppKit.h>

namespace pm::runner::mac {
void activateIgnoringOtherApps() { [NSApp activateIgnoringOtherApps:YES]; }
}
