// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiError.h"
#include "core/Json.h"

namespace pm {

namespace {
std::optional<QString> memberText(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return jsonValueText(*it);
}
} // namespace

QString jsonValueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QStringLiteral("null");
    return json::dumpString(value);
}

ApiError ApiError::fromJson(const Json &object)
{
    const auto error = memberText(object, "error");
    const auto message = memberText(object, "error_message");
    ApiError e;
    e.code = (error && !error->isEmpty()) ? *error : QStringLiteral("UNKNOWN_ERROR");
    if (message && !message->isEmpty())
        e.message = *message;
    else if (error)
        e.message = *error;
    else
        e.message = QStringLiteral("Unknown error");
    return e;
}

bool ApiError::isTokenExpired() const
{
    return code == QLatin1String("AUTH_TOKEN_EXPIRED") || code == QLatin1String("token_expired");
}

ApiErrorException::ApiErrorException(ApiError error) : m_error(std::move(error)), m_what(toString().toStdString()) {}

QString ApiErrorException::toString() const
{
    return QStringLiteral("ApiErrorException(") + m_error.toString() + QLatin1Char(')');
}

} // namespace pm
