// SPDX-License-Identifier: GPL-3.0-or-later
// A gzip file as the animated-sticker test meets it: unpacking with an output cap, and the
// sticker test on the whole. Unpacking never gives more than its cap, a smaller cap never
// succeeds where a larger one failed, and a file is a sticker only if it unpacks.
#include "FuzzSupport.h"

#include "services/transfer/FileType.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs lead with the gzip magic so mutations stay inside the format.
    QByteArray input("\x1f\x8b", 2);
    input.append(fuzz::bytes(data, size));

    constexpr qsizetype kSmallCap = 4096;
    const std::optional<QByteArray> small = gunzip(input, kSmallCap);
    if (small && small->size() > kSmallCap)
        fuzz::fail("unpacking went past its cap");
    const std::optional<QByteArray> full = gunzip(input, 1024 * 1024);
    if (small && full != small)
        fuzz::fail("a larger cap gave another result");
    if (detectFileType(input) == DetectedFileType::tgs && !gunzip(input))
        fuzz::fail("a sticker that does not unpack");
    return 0;
}
