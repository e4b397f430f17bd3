// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeCodec.h"
#include "core/Json.h"

#include <cstring>

namespace pm::envelope {

namespace {

// Written without an early exit so the compiler can vectorise it; bodies are mostly long texts.
bool plainAscii(const char *p, size_t n)
{
    unsigned bad = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(p[i]);
        bad |= unsigned(u < 0x20) | unsigned(u >= 0x80) | unsigned(u == '"') | unsigned(u == '\\');
    }
    return bad == 0;
}

bool plainAscii(const std::string &s) { return plainAscii(s.data(), s.size()); }

void append(QByteArray &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            if (plainAscii(it.key())) {
                out += '"';
                out.append(it.key().data(), qsizetype(it.key().size()));
                out += '"';
            } else {
                out += json::dump(Json(it.key()));
            }
            out += ':';
            append(out, it.value());
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ',';
            first = false;
            append(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string: {
        const auto &s = value.get_ref<const std::string &>();
        if (plainAscii(s)) {
            out += '"';
            out.append(s.data(), qsizetype(s.size()));
            out += '"';
        } else {
            out += json::dump(value);
        }
        break;
    }
    default: out += json::dump(value);
    }
}

} // namespace

QByteArray compactJson(const Json &value)
{
    QByteArray out;
    out.reserve(256);
    append(out, value);
    return out;
}

std::optional<ReplyParts> scanFlatReply(QByteArrayView text)
{
    const char *p = text.data();
    const char *end = p + text.size();
    auto skipSpace = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    auto readString = [&]() -> std::optional<QByteArrayView> {
        if (p >= end || *p != '"')
            return std::nullopt;
        const char *start = ++p;
        const auto *close = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!close || !plainAscii(start, size_t(close - start)))
            return std::nullopt;
        p = close;
        QByteArrayView s(start, p - start);
        ++p;
        return s;
    };
    ReplyParts parts;
    skipSpace();
    if (p >= end || *p != '{')
        return std::nullopt;
    ++p;
    skipSpace();
    if (p < end && *p == '}') {
        ++p;
    } else {
        for (;;) {
            skipSpace();
            const auto key = readString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (p >= end || *p != ':')
                return std::nullopt;
            ++p;
            skipSpace();
            const auto value = readString();
            if (!value)
                return std::nullopt;
            // A repeated member is left to the full parser's rules.
            if (*key == "iv") {
                if (parts.iv)
                    return std::nullopt;
                parts.iv = value;
            } else if (*key == "content") {
                if (parts.content)
                    return std::nullopt;
                parts.content = value;
            }
            skipSpace();
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            if (p < end && *p == '}') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (p != end)
        return std::nullopt;
    return parts;
}

} // namespace pm::envelope
