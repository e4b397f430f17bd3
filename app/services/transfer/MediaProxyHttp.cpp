// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaProxyHttp.h"

namespace pm::mediaproxy {

namespace {

// Turns the bytes of an HTTP exchange into checked values and builds the reply head.
// parseRequestHead() can be called again on a growing buffer until it stops answering incomplete;
// it then gives either a request with the number of bytes used or an error status to send.
// queryValue() and encodeQueryValue() are inverse to each other, and the range parsers share
// parseDigits(), so an oversized number is refused instead of wrapping. The small helpers work on
// views into the caller's buffer, while what ends up in a Request is copied and may outlive it.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Used for the method and for field names. An empty string is no token.
bool isToken(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Decimal digits only, without overflow.
std::optional<qint64> parseDigits(QByteArrayView s)
{
    // The largest value of 18 digits, 999999999999999999, fits in a qint64, so the loop cannot
    // overflow. Leading zeros count as digits, and numbers of 19 digits are refused even where
    // they would fit.
    if (s.isEmpty() || s.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Strips spaces and tabs only; a CR or LF stays and is left for the caller to refuse. The result
// is a view into the same bytes.
QByteArrayView trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

HeadParse bad(int status)
{
    HeadParse out;
    out.state = HeadParse::State::bad;
    out.errorStatus = status;
    return out;
}

} // namespace

// A missing header and one with an empty value both give an empty result; hasHeader() tells them
// apart.
QByteArray Request::header(QByteArrayView name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool Request::hasHeader(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HeadParse parseRequestHead(QByteArrayView buffer)
{
    // Clients may send blank lines before a request.
    qsizetype pos = 0;
    while (pos + 1 < buffer.size() && buffer[pos] == '\r' && buffer[pos + 1] == '\n')
        pos += 2;
    // For "GET / HTTP/1.1" followed by the blank line, end is 14 and consumed becomes 18.
    const qsizetype end = buffer.indexOf(QByteArrayView("\r\n\r\n"), pos);
    if (end < 0) {
        // Without this limit a client that never sends the blank line could make the buffer grow
        // forever. Exactly 16384 bytes still count as incomplete.
        if (buffer.size() > kMaxHeadBytes)
            return bad(431);
        return {};
    }
    // Measured on the head, not the buffer, so bytes that follow a short head do not cause a
    // refusal.
    if (end + 4 > kMaxHeadBytes)
        return bad(431);
    const QByteArrayView head = buffer.sliced(pos, end - pos);
    // The slice ends before the line break of its last line, so a request without headers has no
    // break at all and the whole head is the request line.
    const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView line = lineEnd < 0 ? head : head.first(lineEnd);

    HeadParse out;
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    // Exactly two spaces are allowed. The second test covers both a missing second space (-1) and
    // an empty target, which is what makes target.front() below valid.
    if (sp1 <= 0 || sp2 <= sp1 + 1 || line.indexOf(' ', sp2 + 1) >= 0)
        return bad(400);
    const QByteArrayView method = line.first(sp1);
    const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = line.sliced(sp2 + 1);
    if (!isToken(method))
        return bad(400);
    // "HTTP/2.0" gives 505, as a version this server does not speak, while "FOO" gives 400.
    // "HTTP/1.2" passes here and gets its 505 from the next check.
    if (!version.startsWith("HTTP/1."))
        return version.startsWith("HTTP/") ? bad(505) : bad(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return bad(505);
    if (target.front() != '/')
        return bad(400);
    for (char c : target) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return bad(400);
    }
    out.request.method = method.toByteArray();
    out.request.target = target.toByteArray();
    // Split at the first "?", so "/a?x=1?y" has the path "/a" and the query "x=1?y". Neither part
    // is decoded here.
    const qsizetype q = target.indexOf('?');
    out.request.path = (q < 0 ? target : target.first(q)).toByteArray();
    out.request.query = q < 0 ? QByteArray() : target.sliced(q + 1).toByteArray();

    qsizetype at = lineEnd < 0 ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        qsizetype next = head.indexOf(QByteArrayView("\r\n"), at);
        // The last field has no line break inside the slice. Setting next to the end puts at
        // beyond it, which ends the loop.
        if (next < 0)
            next = head.size();
        const QByteArrayView field = head.sliced(at, next - at);
        at = next + 2;
        const qsizetype colon = field.indexOf(':');
        // A folded line (obsolete) or a name with blanks is refused, as RFC 9112 asks of servers.
        if (colon <= 0 || !isToken(field.first(colon)))
            return bad(400);
        const QByteArrayView value = trimmed(field.sliced(colon + 1));
        for (char c : value) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return bad(400);
        }
        out.request.headers.append({field.first(colon).toByteArray(), value.toByteArray()});
    }
    // This server takes no request bodies; one announced would be read as the next request.
    if (out.request.hasHeader("Transfer-Encoding"))
        return bad(501);
    // hasHeader() is needed because header() is empty for an absent field as well, and that would
    // differ from "0". An announced length of "0" is the one accepted form.
    if (out.request.hasHeader("Content-Length") && out.request.header("Content-Length") != "0")
        return bad(400);
    out.state = HeadParse::State::done;
    // Counted from the start of the buffer, so blank lines skipped before the request are included
    // and the caller can drop this many bytes.
    out.consumed = end + 4;
    return out;
}

std::optional<QString> queryValue(QByteArrayView query, QByteArrayView name)
{
    qsizetype at = 0;
    // The test includes the end itself, so an empty query or a trailing "&" gives one last empty
    // member; slicing zero bytes there is valid.
    while (at <= query.size()) {
        qsizetype amp = query.indexOf('&', at);
        if (amp < 0)
            amp = query.size();
        const QByteArrayView member = query.sliced(at, amp - at);
        at = amp + 1;
        const qsizetype eq = member.indexOf('=');
        const QByteArrayView key = eq < 0 ? member : member.first(eq);
        // Names are compared undecoded: "%61=1" is not found when asking for "a".
        if (key != name)
            continue;
        // A member without "=" is found with an empty value, which differs from none.
        const QByteArrayView raw = eq < 0 ? QByteArrayView() : member.sliced(eq + 1);
        QByteArray bytes;
        bytes.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '+') {
                bytes += ' ';
            } else if (c == '%') {
                // Both digits must lie inside the value: "%4" is broken, while "%41" gives 4 * 16
                // + 1 = 65, the letter A.
                if (i + 2 >= raw.size())
                    return std::nullopt;
                const int hi = hexValue(raw[i + 1]);
                const int lo = hexValue(raw[i + 2]);
                if (hi < 0 || lo < 0)
                    return std::nullopt;
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
            } else {
                bytes += c;
            }
        }
        // Converted only once all bytes are gathered, since one character may span several
        // escapes, as "%C3%A9" does for é.
        return QString::fromUtf8(bytes);
    }
    return std::nullopt;
}

QByteArray encodeQueryValue(const QString &value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Unsigned, so that the shift below gives an index from 0 to 15: 0xC3 becomes "%C3". A
        // negative char would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

std::optional<ByteRange> parseRange(QByteArrayView value)
{
    // The first "bytes=" followed by digits, a dash and optional digits, anywhere in the value.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = value.indexOf(QByteArrayView("bytes="), from);
        if (at < 0)
            return std::nullopt;
        from = at + 1;
        qsizetype i = at + 6;
        qsizetype digits = i;
        while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
            ++digits;
        // A candidate of the wrong form is skipped and the search goes on: "bytes=-5, bytes=10-"
        // yields a start of 10. In "bytes=0-99,200-299" only the first range is read.
        if (digits == i || digits >= value.size() || value[digits] != '-')
            continue;
        const auto start = parseDigits(value.sliced(i, digits - i));
        i = digits + 1;
        qsizetype endDigits = i;
        while (endDigits < value.size() && value[endDigits] >= '0' && value[endDigits] <= '9')
            ++endDigits;
        // A start too long for parseDigits() ends the search with none; later candidates are not
        // tried.
        if (!start)
            return std::nullopt;
        ByteRange range{*start, std::nullopt};
        if (endDigits > i) {
            const auto end = parseDigits(value.sliced(i, endDigits - i));
            if (!end)
                return std::nullopt;
            range.end = *end;
        }
        return range;
    }
}

std::optional<ContentRange> parseContentRange(QByteArrayView value)
{
    value = trimmed(value);
    if (!value.startsWith("bytes "))
        return std::nullopt;
    value = value.sliced(6);
    const qsizetype dash = value.indexOf('-');
    const qsizetype slash = value.indexOf('/');
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    const auto start = parseDigits(value.first(dash));
    const auto end = parseDigits(value.sliced(dash + 1, slash - dash - 1));
    if (!start || !end || *end < *start)
        return std::nullopt;
    ContentRange out{*start, *end, std::nullopt};
    const QByteArrayView total = value.sliced(slash + 1);
    if (total != "*") {
        out.total = parseDigits(total);
        // The end is inclusive, so the total must be larger: "0-99/100" is accepted and "0-99/99"
        // is not.
        if (!out.total || *out.total <= *end)
            return std::nullopt;
    }
    return out;
}

QByteArray mediaTypeOf(QByteArrayView contentType)
{
    const qsizetype semi = contentType.indexOf(';');
    return trimmed(semi < 0 ? contentType : contentType.first(semi)).toByteArray().toLower();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 505: return "HTTP Version Not Supported";
    // An unlisted status still gets a phrase, so the status line keeps its usual form.
    default: return "Status";
    }
}

QByteArray responseHead(int status, const Headers &headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[k, v] : headers) {
        // A remote value is copied as it came; line breaks in it would forge headers.
        if (v.contains('\r') || v.contains('\n'))
            continue;
        out += k + ": " + v + "\r\n";
    }
    // Added here for each reply, so callers need not pass it. The second line break is the blank
    // line that ends the head.
    out += "Connection: close\r\n\r\n";
    return out;
}

} // namespace pm::mediaproxy
