// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JsonType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The full JSON library and the app's helpers over it; headers that only name the type include
// core/JsonFwd.h instead, and headers that hold a value core/JsonType.h, so a change here rebuilds
// only the sources that work with values.
namespace pm::json {

/// Parses text; nullopt (with the reason in *error) when it is not JSON.
[[nodiscard]] std::optional<Json> parse(QByteArrayView text, QString *error = nullptr);
[[nodiscard]] inline std::optional<Json> parse(const QString &text, QString *error = nullptr)
{
    return parse(QByteArrayView(text.toUtf8()), error);
}
/// Compact UTF-8; invalid UTF-8 inside strings is replaced rather than thrown on.
[[nodiscard]] QByteArray dump(const Json &value);
[[nodiscard]] inline QString dumpString(const Json &value) { return QString::fromUtf8(dump(value)); }

[[nodiscard]] inline std::string toStd(const QString &s) { return s.toStdString(); }
[[nodiscard]] inline QString toQt(const std::string &s) { return QString::fromStdString(s); }

/// A JSON integer that fits a signed 64-bit integer, else nullopt (floats included).
[[nodiscard]] std::optional<qint64> exactInteger(const Json &value);

/// Strict typed reads: nullopt when the member is absent or of another JSON type.
[[nodiscard]] const Json *member(const Json &object, std::string_view key);
[[nodiscard]] std::optional<QString> string(const Json &object, std::string_view key);
[[nodiscard]] std::optional<qint64> integer(const Json &object, std::string_view key);
[[nodiscard]] std::optional<double> number(const Json &object, std::string_view key);
[[nodiscard]] std::optional<bool> boolean(const Json &object, std::string_view key);

/// Conversions for QML and the preferences store.
[[nodiscard]] QVariant toVariant(const Json &value);
[[nodiscard]] Json fromVariant(const QVariant &value);

} // namespace pm::json
