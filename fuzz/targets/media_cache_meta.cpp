// SPDX-License-Identifier: GPL-3.0-or-later
// A ".meta" file of the media proxy's cache as found on disk. A record read from it is written
// back as a file that reads as the same record.
#include "FuzzSupport.h"

#include "services/transfer/MediaProxyCache.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    const std::optional<MediaCacheMeta> meta = parseMediaCacheMeta(input);
    if (!meta)
        return 0;
    if (meta->total < 0)
        fuzz::fail("a negative total was taken");
    const QByteArray written = serializeMediaCacheMeta(*meta);
    const std::optional<MediaCacheMeta> again = parseMediaCacheMeta(written);
    if (!again)
        fuzz::fail("a written record does not read back", written);
    // Text that was not valid UTF-8 is replaced on the way out; after that it is stable.
    if (serializeMediaCacheMeta(*again) != written)
        fuzz::fail("a record changed when written again", written);
    return 0;
}
