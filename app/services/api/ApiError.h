// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <exception>
#include <string>

namespace pm {

/// The error form of an API reply: {"error": code, "error_message": text}.
struct ApiError {
    QString code;
    QString message;

    [[nodiscard]] static ApiError fromJson(const Json &object);
    [[nodiscard]] bool isTokenExpired() const;
    [[nodiscard]] QString toString() const { return code + QStringLiteral(": ") + message; }

    friend bool operator==(const ApiError &, const ApiError &) = default;
};

/// Thrown by endpoint methods that must hand a server error to their caller as a failure.
class ApiErrorException : public std::exception {
public:
    explicit ApiErrorException(ApiError error);
    [[nodiscard]] const ApiError &error() const { return m_error; }
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    ApiError m_error;
    std::string m_what;
};

/// A JSON value rendered as text the way the server's fields are read: texts unquoted,
/// numbers and booleans in their plain form, other values as compact JSON.
[[nodiscard]] QString jsonValueText(const Json &value);

} // namespace pm
