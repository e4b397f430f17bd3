// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace pm {

enum class PmDebugRequestMethod { get, post };

/// What a hand-made request of the API test page sent and got back. The texts are as they went
/// over the wire; the page masks secrets before it shows them.
struct DebugRequestResult {
    PmDebugRequestMethod method = PmDebugRequestMethod::post;
    bool encrypted = false;
    QString url;
    QString requestBody;
    std::optional<int> status;
    std::optional<QString> rawResponse;
    std::optional<QString> decryptedResponse;
    std::optional<QString> error;
};

/// "Pellmar-Client-API-Debug/" and the version.
[[nodiscard]] QString debugUserAgent(const QString &appVersion);

/// The text re-encoded with an indent of two when it is JSON, else the text as it came.
[[nodiscard]] QString prettyJson(const QString &text);

/// The values of "password" and "token" masked: in a JSON text at any depth, in the query of a
/// URL, and in "password=..." pairs of other text. Everything else stays as it is.
[[nodiscard]] QString maskDebugSecrets(const QString &text);

/// Why an endpoint may not be sent to the signed-in server, or none. Only a path on that server
/// is allowed: no scheme, authority, "//", backslash or white space.
[[nodiscard]] std::optional<QString> endpointProblem(const QString &endpoint);

/// The parameters of the page: an empty text is the empty object; any other text must be a JSON
/// object. None for anything else.
[[nodiscard]] std::optional<Json> parseJsonObject(const QString &text);

} // namespace pm
