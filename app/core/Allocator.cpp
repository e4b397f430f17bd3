// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pm {

void keepFreedHeapNearby()
{
#if defined(__GLIBC__)
    // Setting either fixes both (glibc then stops adapting them), so both are set: blocks under
    // 512 KiB come from the heap, and up to 2 MiB of freed heap stays for the next call.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
#endif
}

} // namespace pm
