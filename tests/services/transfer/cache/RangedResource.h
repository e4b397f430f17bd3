// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A remote media resource on the fake server, with the ways real servers answer ranges: parts
// with validators, If-Range, and the faults the proxy must pass through uncached.

#include "FakeServer.h"

#include <memory>

namespace pm::test {

struct RangedResource {
    QByteArray data;
    QByteArray contentType = "audio/mpeg";
    QByteArray etag = "\"v1\"";
    bool ignoreRanges = false;            // answers 200 with the whole body
    bool starTotal = false;               // "bytes S-E/*"
    std::optional<qint64> claimedTotal{}; // a total other than the data's (a huge resource)
    int gets = 0;
    QList<fake::Headers> requestHeaders{};
};

/// Serves resource at path (GET and HEAD).
inline std::shared_ptr<RangedResource> serveRanged(fake::FakeServer &server, const QString &path, RangedResource r)
{
    auto resource = std::make_shared<RangedResource>(std::move(r));
    auto handler = [resource](fake::FakeServer &, const fake::Request &request) {
        RangedResource &res = *resource;
        ++res.gets;
        res.requestHeaders.append(request.headers);
        fake::Response out;
        out.contentType = res.contentType;
        out.extraHeaders.append(QPair<QByteArray, QByteArray>("ETag", res.etag));
        out.extraHeaders.append(QPair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
        const qint64 size = res.data.size();
        const QByteArray range = request.header("Range");
        const QByteArray ifRange = request.header("If-Range");
        const bool honour = !res.ignoreRanges && range.startsWith("bytes=")
            && (ifRange.isEmpty() || ifRange == res.etag);
        if (honour) {
            const QByteArray spec = range.mid(6);
            const qsizetype dash = spec.indexOf('-');
            const qint64 start = spec.left(dash).toLongLong();
            const qint64 end = dash + 1 < spec.size() ? std::min(spec.mid(dash + 1).toLongLong(), size - 1) : size - 1;
            if (start >= size || end < start) {
                out.status = 416;
                out.extraHeaders.append(
                    QPair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(size)));
                return out;
            }
            out.status = 206;
            const QByteArray total = res.starTotal ? QByteArray("*")
                                                   : QByteArray::number(res.claimedTotal.value_or(size));
            out.extraHeaders.append(
                {"Content-Range", "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' + total});
            out.body = res.data.mid(start, end - start + 1);
        } else {
            out.body = res.data;
        }
        return out;
    };
    server.route("GET", path, handler);
    server.route("HEAD", path, handler);
    return resource;
}

/// Bytes that differ from offset to offset, so a misplaced piece shows.
inline QByteArray patternBytes(qint64 size, quint32 seed = 7)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>(x);
    }
    return out;
}

} // namespace pm::test
