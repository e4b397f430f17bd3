// SPDX-License-Identifier: GPL-3.0-or-later
#include "SuggestionReply.h"

#include "core/Json.h"

#include <QRegularExpression>

namespace pm {

namespace {

// Turns a suggestion reply into a list of completions. decodePayload gets the JSON, bare or
// wrapped in a function call, and parseSuggestionReply picks texts or phrases by the payload's
// shape. Both reject the whole list at the first unfitting item, so a caller never gets part of a
// reply.
std::optional<QStringList> texts(const Json &array)
{
    QStringList out;
    for (const Json &item : array) {
        if (!item.is_string())
            return std::nullopt;
        const QString text = json::toQt(item.get<std::string>()).trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

std::optional<QStringList> phrases(const Json &array)
{
    QStringList out;
    for (const Json &item : array) {
        const std::optional<QString> phrase = item.is_object() ? json::string(item, "phrase") : std::nullopt;
        if (!phrase)
            return std::nullopt;
        const QString text = phrase->trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

std::optional<Json> decodePayload(const QString &text)
{
    // Plain JSON is tried first; only text that fails to parse is matched against the wrapper.
    if (std::optional<Json> direct = json::parse(text))
        return direct;
    // JSONP: a function name, "(", the payload, ")" and optional trailing white space.
    static const QRegularExpression wrapped(QStringLiteral(R"(^[\w\.]+\((.*)\)\s*$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // The capture is greedy and runs to the last ")", so brackets inside a completion survive:
    // cb(["q",["a (b)"]]) yields ["q",["a (b)"]].
    const QRegularExpressionMatch match = wrapped.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return json::parse(match.captured(1));
}

} // namespace

std::optional<QStringList> parseSuggestionReply(const QString &reply)
{
    const QString text = reply.trimmed();
    if (text.isEmpty())
        return QStringList();
    const std::optional<Json> payload = decodePayload(text);
    if (!payload)
        return std::nullopt;
    if (payload->is_array()) {
        // The second element decides. Two phrase objects also make an array of size 2, but element
        // 1 is then an object, so they go on to phrases. An empty array goes there too and gives
        // an empty list, while ["q"] is rejected.
        if (payload->size() >= 2 && (*payload)[1].is_array())
            return texts((*payload)[1]);
        return phrases(*payload);
    }
    if (payload->is_object()) {
        const auto s = payload->find("s");
        if (s != payload->end() && s->is_array())
            return texts(*s);
    }
    return std::nullopt;
}

} // namespace pm
