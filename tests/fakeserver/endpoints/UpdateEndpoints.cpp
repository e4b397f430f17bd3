// SPDX-License-Identifier: GPL-3.0-or-later
// Plain GET: the update channel ("/updates/pmc/latest", "/updates/pmc/log") and the release
// downloads with their published digests, each answer scripted by a test (UpdateEndpoints.h).
#include "UpdateEndpoints.h"

#include <QCryptographicHash>

namespace pm::fake::updates {

namespace {

// Keeps the scripted answers as JSON in one table of the server's state, keyed by request path.
// The set and publish functions write entries through put, and a single handler, answer, looks up
// the requested path and turns its entry back into a Response. The routes are registered once for
// all, so publishing, replacing or withdrawing a path takes effect with the next request.
const QString kTable = QStringLiteral("update_paths");

// The body is stored as Base64 because a JSON string must be UTF-8 and a download can hold any
// bytes. A second put to the same path replaces the whole entry, its script included.
void put(FakeServer &server, const QString &path, const QByteArray &body, const Script &script)
{
    Json &table = server.state().table(kTable);
    // Keys can only be set on an object, so a table not yet used is made one first.
    if (!table.is_object())
        table = Json::object();
    table[path.toStdString()] = Json{{"body", body.toBase64().toStdString()},
                                     {"status", script.status},
                                     {"delayMs", script.delayMs},
                                     {"hang", script.hang},
                                     {"stallAfter", script.stallAfter},
                                     {"dropAfter", script.dropAfter},
                                     {"location", script.location.toStdString()}};
}

Response answer(FakeServer &server, const Request &request)
{
    const Json &table = server.state().table(kTable);
    const std::string key = request.path.toStdString();
    if (!table.is_object() || !table.contains(key))
        return Response::text("not found", 404);
    const Json &entry = table.at(key);
    Response r;
    r.status = entry.value("status", 200);
    r.contentType = "application/octet-stream";
    r.body = QByteArray::fromBase64(QByteArray::fromStdString(entry.value("body", std::string())));
    r.delayMs = entry.value("delayMs", 0);
    r.hang = entry.value("hang", false);
    // -1 means no stall or cut, as in Script; 0 would be a real position, before the first body
    // byte.
    r.stallAfter = entry.value("stallAfter", qint64(-1));
    r.dropAfter = entry.value("dropAfter", qint64(-1));
    const std::string location = entry.value("location", std::string());
    if (!location.empty())
        r.extraHeaders.append({"Location", QByteArray::fromStdString(location)});
    return r;
}

// Tag "v1" and file "a.zip" give "/repo/releases/download/v1/a.zip". The lookup compares exact
// text, so the tag must be written as it appears in the request path.
QString assetPath(const QString &tag, const QString &file)
{
    return kRepository + QStringLiteral("/releases/download/") + tag + u'/' + file;
}

} // namespace

void setLatest(FakeServer &server, const QByteArray &body, Script script)
{
    put(server, QStringLiteral("/updates/pmc/latest"), body, script);
}

void setChangelog(FakeServer &server, const QByteArray &body, Script script)
{
    put(server, QStringLiteral("/updates/pmc/log"), body, script);
}

QByteArray digestLine(const QByteArray &bytes, const QString &file)
{
    // The hex digest, two spaces, the file name and a newline, as sha256sum prints it.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " + file.toUtf8() + "\n";
}

void publishAsset(FakeServer &server, const QString &tag, const QString &file, const QByteArray &bytes, Script script,
                  std::optional<QByteArray> digestText)
{
    put(server, assetPath(tag, file), bytes, script);
    // The script applies to the asset alone; its digest is served with the default Script. A test
    // can pass digestText to publish a digest that does not fit the bytes.
    put(server, assetPath(tag, file) + QStringLiteral(".sha256"), digestText.value_or(digestLine(bytes, file)), {});
}

void publishSignature(FakeServer &server, const QString &tag, const QString &file, const QByteArray &text)
{
    put(server, assetPath(tag, file) + QStringLiteral(".sig"), text, {});
}

void withdrawDigest(FakeServer &server, const QString &tag, const QString &file)
{
    // Only the digest entry goes; the asset stays downloadable. Withdrawing one that was never
    // published does nothing.
    Json &table = server.state().table(kTable);
    if (table.is_object())
        table.erase((assetPath(tag, file) + QStringLiteral(".sha256")).toStdString());
}

} // namespace pm::fake::updates

PM_FAKE_ENDPOINTS(updates)
{
    using namespace pm::fake;
    server.route("GET", QStringLiteral("/updates/pmc/latest"), updates::answer);
    server.route("GET", QStringLiteral("/updates/pmc/log"), updates::answer);
    // The prefix also covers the ".sha256" and ".sig" paths, as they lie beside their asset.
    server.prefixRoute("GET", updates::kRepository + QStringLiteral("/releases/download/"), updates::answer);
}
