// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordReaders.h"
#include "core/Json.h"

#include <cmath>
#include <limits>

namespace pm {

namespace {

// Turns loosely typed JSON members and texts into checked integers, reals, texts and times for the
// record parsers. The readers in rec look a member up through get, treat null as absent and throw
// ReadError on a wrong type; times given as numbers pass through checkedMs, which throws it when
// they are out of range. parseServerTime and parseSocketTime wrap the throwing time readers and
// answer nullopt instead. Nothing here keeps state between calls.
constexpr double kMillisecondsThreshold = 1e11;
// 2^63 as a double: reals at or beyond it do not fit an integer.
constexpr double kInt64Bound = 9223372036854775808.0;

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The bounds differ because -2^63
// itself fits a qint64 while 2^63 does not; casting a double outside them would be undefined.
std::optional<qint64> truncateReal(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double t = std::trunc(d);
    if (t >= kInt64Bound || t < -kInt64Bound)
        return std::nullopt;
    return static_cast<qint64>(t);
}

std::optional<qint64> integerOf(const Json &v)
{
    // Integers do not go through a double, which holds every whole number exactly only up to 2^53.
    if (v.is_number_integer())
        return json::exactInteger(v);
    if (v.is_number_float())
        return truncateReal(v.get<double>());
    return std::nullopt;
}

// Milliseconds of a server-time number, unchecked for range.
std::optional<double> serverNumberMs(const Json &v)
{
    if (v.is_number_integer()) {
        // Exact for integers; doubles lose nothing that matters below 2^53 ms.
        const double d = v.is_number_unsigned() ? static_cast<double>(v.get<quint64>())
                                                : static_cast<double>(v.get<qint64>());
        // 1700000000 becomes 1700000000000, while 1700000000000 stays as it is. The threshold
        // itself still counts as seconds, and so does any negative number.
        return d > kMillisecondsThreshold ? d : d * 1000.0;
    }
    const double d = v.get<double>();
    return d > kMillisecondsThreshold ? d : d * 1000.0;
}

} // namespace

std::optional<qint64> parseLooseInt(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Decimal only: an optional sign followed by digits.
    qsizetype i = (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    // Only ASCII digits pass, so overflow is what toLongLong below has left to report.
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t.at(k) < QLatin1Char('0') || t.at(k) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> parseLooseInt(const Json &value)
{
    if (value.is_number())
        return integerOf(value);
    if (value.is_null())
        return std::nullopt;
    // Other types go through their JSON text: true becomes "true" and gives nullopt, while the
    // string " 42 " gives 42.
    return parseLooseInt(rec::looseText(value));
}

std::optional<qint64> tryParseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Text without a UTC offset is read as local time, so its result depends on the machine's time
    // zone.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    const qint64 ms = dt.toMSecsSinceEpoch();
    if (ms > kMaxTimeMs || ms < -kMaxTimeMs)
        return std::nullopt;
    return ms;
}

std::optional<qint64> parseServerTime(const Json &value)
{
    try {
        return rec::serverTime(value);
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

std::optional<qint64> parseSocketTime(const std::optional<QString> &text)
{
    try {
        return rec::socketTime(text);
    } catch (const rec::ReadError &) {
        return std::nullopt;
    }
}

namespace rec {

void fail(std::string_view key, const char *expected) { throw ReadError(std::string(key) + ": expected " + expected); }

// The pointer leads into object and holds only as long as that value lives unchanged.
const Json *get(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json *first(const Json &object, std::initializer_list<std::string_view> keys)
{
    // Order is priority: the first key that is not null wins, even when its value has a type the
    // caller cannot use.
    for (auto key : keys) {
        if (const Json *v = get(object, key))
            return v;
    }
    return nullptr;
}

std::optional<QString> text(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "text");
    return json::toQt(v->get_ref<const std::string &>());
}

std::optional<double> real(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "number");
    return v->get<double>();
}

qint64 truncate(const Json &value, std::string_view key)
{
    if (!value.is_number())
        fail(key, "number");
    auto n = integerOf(value);
    if (!n)
        fail(key, "integer in range");
    return *n;
}

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    if (!v)
        return std::nullopt;
    return truncate(*v, key);
}

std::optional<bool> boolean(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "bool");
    return v->get<bool>();
}

QList<qint64> integerList(const Json &object, std::string_view key)
{
    QList<qint64> out;
    const Json *v = get(object, key);
    if (!v)
        return out;
    if (!v->is_array())
        fail(key, "list");
    out.reserve(static_cast<qsizetype>(v->size()));
    // One bad item, a null included, throws, so no partial list comes out.
    for (const Json &item : *v)
        out.append(truncate(item, key));
    return out;
}

QString looseText(const Json &value)
{
    if (value.is_string())
        return json::toQt(value.get_ref<const std::string &>());
    if (value.is_null())
        return QString();
    return QString::fromUtf8(json::dump(value));
}

std::optional<QString> looseText(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    if (!v)
        return std::nullopt;
    return looseText(*v);
}

qint64 checkedMs(double ms)
{
    // NaN compares false with both limits, so isfinite has to catch it. The limit lies below 2^53
    // and is therefore exact as a double, and llround gets only values that fit.
    if (!std::isfinite(ms) || ms > static_cast<double>(kMaxTimeMs) || ms < -static_cast<double>(kMaxTimeMs))
        throw ReadError("time out of range");
    return static_cast<qint64>(std::llround(ms));
}

std::optional<qint64> serverTime(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return checkedMs(*serverNumberMs(value));
    return tryParseDateTime(looseText(value));
}

qint64 socketTime(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    const QString t = text->trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    // "1700000000.5" gives 1700000000500. "nan" parses but is not finite, so it goes on to the
    // date reader and ends as 0. A date text out of range ends as 0 too; only numbers can throw
    // here.
    if (ok && std::isfinite(d))
        return checkedMs(d > kMillisecondsThreshold ? d : d * 1000.0);
    return tryParseDateTime(t).value_or(0);
}

Json intList(const QList<qint64> &values)
{
    // Starts as an array so that an empty list is written as [] and not as null.
    Json arr = Json::array();
    for (qint64 v : values)
        arr.push_back(v);
    return arr;
}

} // namespace rec
} // namespace pm
