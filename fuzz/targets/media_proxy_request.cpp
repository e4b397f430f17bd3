// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes a local client sends the media proxy: its request head, then the query and range the
// proxy reads from it. A head is whole, incomplete or refused with a status; a whole head never
// reaches past the input nor the head limit, and its header values hold no line breaks. A query
// value the proxy encodes reads back as itself.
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
    const HeadParse head = parseRequestHead(input);
    switch (head.state) {
    case HeadParse::State::incomplete:
        if (input.size() > kMaxHeadBytes)
            fuzz::fail("an incomplete head past the limit was kept", input.left(64));
        break;
    case HeadParse::State::bad:
        if (head.errorStatus < 400 || head.errorStatus > 505)
            fuzz::fail("a refusal without an error status", input.left(64));
        break;
    case HeadParse::State::done: {
        if (head.consumed <= 0 || head.consumed > input.size() || head.consumed > kMaxHeadBytes)
            fuzz::fail("a head reaches past its input", input.left(64));
        if (!head.request.path.startsWith('/'))
            fuzz::fail("a target that is no path", head.request.target);
        for (const auto &[k, v] : head.request.headers) {
            if (v.contains('\r') || v.contains('\n') || k.isEmpty())
                fuzz::fail("a header holds a line break", k + ": " + v);
        }
        const std::optional<QString> url = queryValue(head.request.query, "url");
        if (url && queryValue("url=" + encodeQueryValue(*url), "url") != url)
            fuzz::fail("a query value does not read back", url->toUtf8());
        const std::optional<ByteRange> range = parseRange(head.request.header("Range"));
        if (range && (range->start < 0 || (range->end && *range->end < 0)))
            fuzz::fail("a negative range", head.request.header("Range"));
        (void)responseHead(200, head.request.headers);
        break;
    }
    }
    (void)parseContentRange(input.left(256));
    return 0;
}
