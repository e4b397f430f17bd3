// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace pm {

/// Largest distance from the epoch a time may have, in milliseconds (about 273,790 years).
inline constexpr qint64 kMaxTimeMs = 8'640'000'000'000'000LL;

/// A number truncated to an integer; any other value read as decimal text (null as the empty
/// text). Whatever does not give an integer in range is nullopt.
[[nodiscard]] std::optional<qint64> parseLooseInt(const Json &value);
[[nodiscard]] std::optional<qint64> parseLooseInt(const QString &text);

/// ISO-8601 date-time text as milliseconds since the epoch; nullopt on a format error or a
/// time out of range.
[[nodiscard]] std::optional<qint64> tryParseDateTime(const QString &text);

/// Server time: null stays none; a number above 1e11 is milliseconds, any other number seconds;
/// other values are read as date-time text. Milliseconds since the epoch; nullopt also when the
/// time is out of range.
[[nodiscard]] std::optional<qint64> parseServerTime(const Json &value);

/// Socket time text: a real number follows the server rule, other text is read as a date-time;
/// none and unreadable text give the epoch (0). nullopt only when the time is out of range.
[[nodiscard]] std::optional<qint64> parseSocketTime(const std::optional<QString> &text);

/// Local date-time of milliseconds since the epoch.
[[nodiscard]] inline QDateTime localDateTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

namespace rec {

// Record readers throw this deep inside nested reads; every public fromJson catches it and
// answers nullopt, so no caller ever sees a half-filled record.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(std::string_view key, const char *expected);

/// The member, or nullptr when the key is absent or null (null counts as absent everywhere).
[[nodiscard]] const Json *get(const Json &object, std::string_view key);
/// The first of the keys that is present and not null.
[[nodiscard]] const Json *first(const Json &object, std::initializer_list<std::string_view> keys);

/// Strict reads: absent or null gives nullopt, another JSON type throws ReadError.
[[nodiscard]] std::optional<QString> text(const Json &object, std::string_view key);
[[nodiscard]] std::optional<double> real(const Json &object, std::string_view key);
/// A number truncated toward zero; a real outside the integer range throws.
[[nodiscard]] std::optional<qint64> integer(const Json &object, std::string_view key);
[[nodiscard]] std::optional<bool> boolean(const Json &object, std::string_view key);
/// A list of numbers, each truncated; absent gives an empty list.
[[nodiscard]] QList<qint64> integerList(const Json &object, std::string_view key);
/// A JSON number as an integer, truncated; throws for other types or when out of range.
[[nodiscard]] qint64 truncate(const Json &value, std::string_view key);

[[nodiscard]] inline bool isTrue(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v && v->is_boolean() && v->get<bool>();
}
[[nodiscard]] inline bool isPresent(const Json &object, std::string_view key) { return get(object, key) != nullptr; }
[[nodiscard]] inline const Json *object(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v && v->is_object() ? v : nullptr;
}

/// Any value turned into text: a string as it is, other values in their JSON text form.
[[nodiscard]] QString looseText(const Json &value);
[[nodiscard]] std::optional<QString> looseText(const Json &object, std::string_view key);

/// Time readers that throw for times out of range (the public helpers answer nullopt).
[[nodiscard]] qint64 checkedMs(double ms);
[[nodiscard]] std::optional<qint64> serverTime(const Json &value);
[[nodiscard]] qint64 socketTime(const std::optional<QString> &text);

/// Optional values as JSON: null when absent.
template <typename T>
[[nodiscard]] Json orNull(const std::optional<T> &v)
{
    if (!v)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return json::toStd(*v);
    else
        return *v;
}
[[nodiscard]] inline Json str(const QString &s) { return json::toStd(s); }
[[nodiscard]] Json intList(const QList<qint64> &values);

} // namespace rec
} // namespace pm
