// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugRequest.h"

#include "core/Json.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace pm {

namespace {

const QString kMask = QStringLiteral("••••••");
// Past this nesting a reply is shown as it came: re-encoding it would recurse that deep.
constexpr int kMaxPrettyDepth = 200;

bool isSecretKey(std::string_view key) { return key == "password" || key == "token"; }

void maskJson(Json &value, int depth)
{
    if (depth > kMaxPrettyDepth)
        return;
    if (value.is_object()) {
        for (auto &[key, member] : value.items()) {
            if (isSecretKey(key) && !member.is_null())
                member = json::toStd(kMask);
            else
                maskJson(member, depth + 1);
        }
    } else if (value.is_array()) {
        for (Json &item : value)
            maskJson(item, depth + 1);
    }
}

/// The deepest nesting of brackets outside strings, counted without parsing.
int nestingOf(const QString &text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"')
            inString = true;
        else if (c == u'{' || c == u'[')
            deepest = std::max(deepest, ++depth);
        else if (c == u'}' || c == u']')
            --depth;
    }
    return deepest;
}

std::optional<Json> parseShallow(const QString &text)
{
    if (nestingOf(text) > kMaxPrettyDepth)
        return std::nullopt;
    return json::parse(text);
}

} // namespace

QString debugUserAgent(const QString &appVersion) { return QStringLiteral("Pellmar-Client-API-Debug/") + appVersion; }

QString prettyJson(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    const std::optional<Json> value = parseShallow(trimmed);
    if (!value)
        return text;
    return QString::fromStdString(value->dump(2, ' ', false, Json::error_handler_t::replace));
}

QString maskDebugSecrets(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'{') || trimmed.startsWith(u'[')) {
        if (std::optional<Json> value = parseShallow(trimmed)) {
            maskJson(*value, 0);
            // Compact input stays compact; the page pretty-prints after masking.
            return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    // A URL's query, or any other text with key=value pairs: the value up to the next separator.
    static const QRegularExpression pair(QStringLiteral(R"re(((?:^|[?&;\s"])(?:password|token)=)([^&;\s"#]*))re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(pair, QStringLiteral("\\1") + kMask);
    // And "password": "..." in text that is not whole JSON.
    static const QRegularExpression member(QStringLiteral(R"re(("(?:password|token)"\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    out.replace(member, QStringLiteral("\\1\"") + kMask + u'"');
    return out;
}

std::optional<QString> endpointProblem(const QString &endpoint)
{
    const QString path = endpoint.trimmed();
    if (path.isEmpty())
        return QStringLiteral("empty");
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (path.startsWith(QLatin1String("//")) || path.contains(QLatin1String("://")) || scheme.match(path).hasMatch())
        return QStringLiteral("not a path on this server");
    for (const QChar c : path) {
        if (c == u'\\' || c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("not a path on this server");
    }
    return std::nullopt;
}

std::optional<Json> parseJsonObject(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Json::object();
    std::optional<Json> value = parseShallow(trimmed);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

} // namespace pm
