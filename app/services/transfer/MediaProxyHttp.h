// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loopback media server's side of HTTP/1.1: request heads, ranges, the query encoding of
// its addresses and response heads. Pure functions over bytes, so they can be fuzzed.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace pm::mediaproxy {

using Headers = QList<QPair<QByteArray, QByteArray>>;

/// The largest request head taken; a longer one is refused with 431.
inline constexpr qsizetype kMaxHeadBytes = 16 * 1024;

struct Request {
    QByteArray method;
    QByteArray target; // as sent: path and query
    QByteArray path;   // before "?"
    QByteArray query;  // after "?", undecoded
    Headers headers;

    [[nodiscard]] QByteArray header(QByteArrayView name) const; // first of that name, any case
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
};

struct HeadParse {
    enum class State { incomplete, done, bad };
    State state = State::incomplete;
    Request request;
    qsizetype consumed = 0; // bytes of the head, with its blank line
    int errorStatus = 0;    // 400, 431, 501 or 505 when bad
};

/// Reads one request head from the start of buffer.
[[nodiscard]] HeadParse parseRequestHead(QByteArrayView buffer);

/// The value of the first query member called name, decoded ("+" is a space, "%XX" a byte,
/// then UTF-8); none when there is none or its escapes are broken.
[[nodiscard]] std::optional<QString> queryValue(QByteArrayView query, QByteArrayView name);
/// The form queryValue reads back: letters, digits and "-._~" kept, a space as "+", every other
/// byte of the UTF-8 form as "%" and two uppercase hex digits.
[[nodiscard]] QByteArray encodeQueryValue(const QString &value);

struct ByteRange {
    qint64 start = 0;
    std::optional<qint64> end;
    friend bool operator==(const ByteRange &, const ByteRange &) = default;
};

/// The first "bytes=N-[M]" in a range header value; a suffix range ("bytes=-N") is none.
[[nodiscard]] std::optional<ByteRange> parseRange(QByteArrayView value);

struct ContentRange {
    qint64 start = 0;
    qint64 end = 0;
    std::optional<qint64> total; // none for "*"
};
/// "bytes S-E/T" (or ".../*").
[[nodiscard]] std::optional<ContentRange> parseContentRange(QByteArrayView value);

/// The media type without parameters, lower case: "audio/mpeg" of "Audio/MPEG; q=1".
[[nodiscard]] QByteArray mediaTypeOf(QByteArrayView contentType);

/// A status line and headers, ending in the blank line; every reply closes its connection.
[[nodiscard]] QByteArray responseHead(int status, const Headers &headers);
[[nodiscard]] QByteArray reasonPhrase(int status);

} // namespace pm::mediaproxy
