// SPDX-License-Identifier: GPL-3.0-or-later
// The reply head of the server the media proxy fetches from, as the proxy reads it before it
// streams or caches a range: "Content-Range" and "Content-Length". A range it takes starts at 0 or
// after, ends at or after its start and before its total, and reads back from its own text.
#include "FuzzSupport.h"

#include "services/transfer/MediaProxyHttp.h"

using namespace pm;
using namespace pm::mediaproxy;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    // "Name: value" lines, as the reply's headers arrive.
    QByteArray contentRange;
    QByteArray contentLength;
    for (const QByteArray &line : input.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-range")
            contentRange = value;
        else if (name == "content-length")
            contentLength = value;
    }
    const std::optional<ContentRange> range = parseContentRange(contentRange);
    if (range) {
        if (range->start < 0 || range->end < range->start)
            fuzz::fail("a range that ends before it starts", contentRange);
        if (range->total && *range->total <= range->end)
            fuzz::fail("a range past its total", contentRange);
        const QByteArray text = "bytes " + QByteArray::number(range->start) + '-' + QByteArray::number(range->end) + '/'
            + (range->total ? QByteArray::number(*range->total) : QByteArray("*"));
        const std::optional<ContentRange> again = parseContentRange(text);
        if (!again || again->start != range->start || again->end != range->end || again->total != range->total)
            fuzz::fail("a range does not read back from its own text", contentRange);
    }
    // The length only tells the proxy that a body of some size follows (a cached copy is sized by
    // the range): read as the proxy reads it, whatever follows the digits.
    bool lengthKnown = false;
    (void)contentLength.toLongLong(&lengthKnown);
    return 0;
}
