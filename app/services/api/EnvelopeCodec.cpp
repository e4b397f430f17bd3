// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvelopeCodec.h"

namespace pm::envelope {

namespace {

bool plainAscii(const std::string &s)
{
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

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
    default:
        out += json::dump(value);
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
        while (p < end && *p != '"') {
            const auto u = static_cast<unsigned char>(*p);
            if (u < 0x20 || u >= 0x80 || *p == '\\')
                return std::nullopt;
            ++p;
        }
        if (p >= end)
            return std::nullopt;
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
