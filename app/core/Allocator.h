// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pm {

/// Keeps up to a few MiB of freed heap in the process instead of handing it back to the system
/// at once: a request's reply and its buffers (tens of KiB each) are freed and asked for again
/// on every call, and glibc's default would return and fault those pages back each time. Call
/// once, first thing in main.
void keepFreedHeapNearby();

} // namespace pm
