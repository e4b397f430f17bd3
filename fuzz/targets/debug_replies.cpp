// SPDX-License-Identifier: GPL-3.0-or-later
// The API test page's view of a server reply: masking, pretty-printing and the result card's
// sections. Whatever comes back, nothing throws, a JSON reply's "password" and "token" strings
// never show, and a text that is no JSON is shown as it came.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "screens/settings/developer/ApiTestState.h"
#include "services/api/debug/DebugRequest.h"

using namespace pm;

namespace {
/// The string values of "password" and "token" members at any depth.
void secretsIn(const Json &value, QStringList &out, int depth = 0)
{
    if (depth > 64)
        return;
    if (value.is_object()) {
        for (const auto &[key, member] : value.items()) {
            // Letters and digits only: a secret of quotes and spaces could be formed anew by the
            // pretty-printer's indentation.
            if ((key == "password" || key == "token") && member.is_string()) {
                const QString s = QString::fromStdString(member.get<std::string>());
                if (s.size() >= 4 && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                    out << s;
            }
            secretsIn(member, out, depth + 1);
        }
    } else if (value.is_array()) {
        for (const Json &item : value)
            secretsIn(item, out, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QString pretty = prettyJson(text);
    const QString masked = maskDebugSecrets(text);
    if (!json::parse(text.trimmed()) && pretty != text)
        fuzz::fail("a text that is no JSON was changed", pretty.toUtf8());

    DebugRequestResult result;
    result.rawResponse = text;
    result.status = 200;
    const QList<ApiResultSection> sections = apiResultSections(result);
    if (!text.isEmpty() && sections.isEmpty())
        fuzz::fail("a reply without its section");

    QStringList secrets;
    if (std::optional<Json> value = json::parse(text.trimmed()); value && (value->is_object() || value->is_array()))
        secretsIn(*value, secrets);
    for (const QString &secret : secrets) {
        // A secret that is also a key or another value may still show there; only its member is masked.
        if (text.count(secret) > 1)
            continue;
        if (masked.contains(secret))
            fuzz::fail("a secret shows after masking", secret.toUtf8());
        for (const ApiResultSection &s : sections) {
            if (s.text.contains(secret))
                fuzz::fail("a secret shows in the card", secret.toUtf8());
        }
    }
    return 0;
}
