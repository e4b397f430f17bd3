// SPDX-License-Identifier: GPL-3.0-or-later
// A blurhash as a message or a file record carries it: the test that decides whether it is used,
// then the 32 x 32 decode. A text that fails the test never decodes; one that decodes gives an
// opaque picture of the asked size, and the same one again.
#include "FuzzSupport.h"

#include "services/media/Blurhash.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0; // far beyond the 9 x 9 components a hash can name
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const bool passes = media::isBlurhash(text);
    const QImage image = media::decodeBlurhash(text, 32, 32);
    if (!passes && !image.isNull())
        fuzz::fail("a text that is no blurhash decoded", text.toUtf8());
    if (image.isNull())
        return 0;
    if (image.size() != QSize(32, 32) || image.hasAlphaChannel())
        fuzz::fail("a decoded blurhash is not an opaque 32 x 32 picture", text.toUtf8());
    if (media::decodeBlurhash(text, 32, 32) != image)
        fuzz::fail("decoding is not repeatable", text.toUtf8());
    return 0;
}
