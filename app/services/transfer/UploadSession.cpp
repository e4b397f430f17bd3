// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadSession.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

#include <cmath>

namespace pm {

namespace {

platform::PreferencesChannel *preferences()
{
    // A missing channel and one that is not available both give null, and the load, save and clear
    // functions below then return without doing anything.
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return prefs && prefs->isAvailable() ? prefs : nullptr;
}

// Any JSON number, truncated; none for one past the 64-bit range.
std::optional<qint64> truncated(const Json &object, std::string_view key)
{
    const Json *v = json::member(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    // Whole numbers are taken exactly first, since a double cannot hold every integer above 2^53.
    if (const auto exact = json::exactInteger(*v))
        return exact;
    // An integer that exactInteger gave no value for ends here as none instead of being rounded
    // through a double.
    if (!v->is_number_float())
        return std::nullopt;
    // Truncation is toward zero: 5242880.9 gives 5242880 and -1.5 gives -1.
    const double d = std::trunc(v->get<double>());
    // The bounds lie just inside the 64-bit limit of about 9.22e18. Converting a double beyond
    // that limit, or one that is not finite, to qint64 is undefined, so the test must come before
    // the cast.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qint64(d);
}

} // namespace

std::optional<ChunkedUploadSession> ChunkedUploadSession::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ChunkedUploadSession s;
    const auto id = json::string(json, "sessionId");
    const auto path = json::string(json, "filePath");
    const auto name = json::string(json, "fileName");
    const auto size = truncated(json, "fileSize");
    const auto chunk = truncated(json, "chunkSize");
    const auto total = truncated(json, "totalChunks");
    const auto created = truncated(json, "createdAt");
    const auto expires = truncated(json, "expiresAt");
    // All eight values are required; one missing or unreadable value rejects the whole session,
    // with no defaults filled in.
    if (!id || !path || !name || !size || !chunk || !total || !created || !expires)
        return std::nullopt;
    s.sessionId = *id;
    s.filePath = *path;
    s.fileName = *name;
    s.fileSize = *size;
    s.chunkSize = *chunk;
    s.totalChunks = *total;
    s.createdAtMs = *created;
    s.expiresAtMs = *expires;
    // This member may be absent, which leaves the set empty. If present, it must be an array of
    // readable numbers.
    if (const Json *chunks = json::member(json, "uploadedChunks")) {
        if (!chunks->is_array())
            return std::nullopt;
        for (const Json &c : *chunks) {
            // truncated() looks a number up by key, so each element is wrapped in a small object
            // to get the same rules: 2.0 is read as chunk 2.
            const Json holder = Json{{"c", c}};
            const auto index = truncated(holder, "c");
            if (!index)
                return std::nullopt;
            // The set merges duplicates, so [2, 2, 2.7] leaves the single index 2.
            s.uploadedChunks.insert(*index);
        }
    }
    // Absent and null both mean no hash, but another kind of value rejects the session.
    if (const Json *hash = json::member(json, "expectedHash"); hash && !hash->is_null()) {
        if (!hash->is_string())
            return std::nullopt;
        s.expectedHash = json::toQt(hash->get<std::string>());
    }
    return s;
}

Json ChunkedUploadSession::toJson() const
{
    Json chunks = Json::array();
    for (qint64 c : uploadedChunks) // a std::set: ascending
        chunks.push_back(c);
    Json out{{"sessionId", sessionId.toStdString()},
             {"filePath", filePath.toStdString()},
             {"fileName", fileName.toStdString()},
             {"fileSize", fileSize},
             {"chunkSize", chunkSize},
             {"totalChunks", totalChunks},
             {"uploadedChunks", std::move(chunks)}};
    // Left out when unset, which fromJson reads back as no hash, so a saved session compares equal
    // after loading.
    if (expectedHash)
        out["expectedHash"] = expectedHash->toStdString();
    out["createdAt"] = createdAtMs;
    out["expiresAt"] = expiresAtMs;
    return out;
}

// The path goes into the key unchanged, so two spellings of one path have separate entries.
QString uploadSessionKey(const QString &filePath) { return QStringLiteral("upload_session_") + filePath; }

std::optional<ChunkedUploadSession> loadUploadSession(const QString &filePath)
{
    auto *prefs = preferences();
    if (!prefs || filePath.isEmpty())
        return std::nullopt;
    const QString key = uploadSessionKey(filePath);
    const std::optional<QString> text = prefs::asText(prefs::rawValue(*prefs, key));
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<Json> parsed = json::parse(*text);
    if (!parsed)
        return std::nullopt;
    std::optional<ChunkedUploadSession> session = ChunkedUploadSession::fromJson(*parsed);
    // The expiry moment itself still counts as valid, because isExpired compares with a strict
    // greater-than.
    if (!session || session->isExpired(nowMs()))
        return std::nullopt;
    return session;
}

void saveUploadSession(const ChunkedUploadSession &session)
{
    auto *prefs = preferences();
    if (!prefs || session.filePath.isEmpty())
        return;
    // A failed write is logged and not passed on to the caller, whereas a missing store or an
    // empty path returns above without a log entry.
    if (!prefs::rawSet(*prefs, uploadSessionKey(session.filePath), json::dumpString(session.toJson())))
        appLogger().warning(QStringLiteral("FileService.saveUploadSession failed"));
}

void clearUploadSession(const QString &filePath)
{
    auto *prefs = preferences();
    if (!prefs || filePath.isEmpty())
        return;
    prefs::remove(*prefs, uploadSessionKey(filePath));
}

} // namespace pm
