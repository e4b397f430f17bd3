// SPDX-License-Identifier: GPL-3.0-or-later
// The file store: GET and HEAD of /file/get_file/<hash> and /file/get_file_info/<hash>. The
// files lie on the server's disk and are streamed from there, so large ones cost no memory.
#include "FileEndpoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace pm::fake {

namespace {
// Both tables live in the server's JSON state, keyed by hash; Store below holds what does not fit
// into JSON.
const QString kFileTable = QStringLiteral("files");
const QString kInfoTable = QStringLiteral("file_info_replies");

// The directory and the files in it are deleted with the Store, which goes when its server is
// destroyed.
struct Store {
    QTemporaryDir dir;
    std::optional<DownloadFault> fault;
};

Store &storeOf(FakeServer &server)
{
    // QTemporaryDir cannot be copied, so the map holds pointers; they also keep returned
    // references valid when the map grows.
    static QHash<const FakeServer *, std::shared_ptr<Store>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<Store>());
        const FakeServer *key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

// Turns a missing or non-object table into an empty object, so callers can use find and the index
// operator without checking the type.
Json &tableOf(FakeServer &server, const QString &name)
{
    Json &table = server.state().table(name);
    if (!table.is_object())
        table = Json::object();
    return table;
}

// Null when the hash has no entry. The pointer leads into the table itself, so use it before that
// entry is replaced or erased.
const Json *entry(FakeServer &server, const QString &name, const QString &hash)
{
    const Json &table = tableOf(server, name);
    const auto it = table.find(hash.toStdString());
    return it == table.end() ? nullptr : &*it;
}

QString hashOf(const Request &request, const QString &prefix)
{
    return request.path.mid(prefix.size()); // already decoded
}

// An empty result stands for "none" and for any unknown form, and serveFile then sends no
// Content-Disposition. The extended form percent-encodes the UTF-8 bytes: "é.txt" becomes
// filename*=UTF-8''%C3%A9.txt, while the plain form carries those bytes as they are.
QByteArray dispositionOf(const Json &file)
{
    const QByteArray name = QByteArray::fromStdString(file.value("name", std::string()));
    const std::string form = file.value("disposition", std::string("plain"));
    const QByteArray plain = "filename=\"" + name + '"';
    const QByteArray extended = "filename*=UTF-8''" + QUrl::toPercentEncoding(QString::fromUtf8(name));
    if (form == "plain")
        return "attachment; " + plain;
    if (form == "extended")
        return "attachment; " + extended;
    if (form == "both")
        return "attachment; " + plain + "; " + extended;
    return {};
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" against size: the first and last byte, or none.
std::optional<std::pair<qint64, qint64>> rangeOf(const QByteArray &header, qint64 size)
{
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(header).trimmed());
    // "bytes=-" fits the pattern but names no range, so it is turned down here, as is a list such
    // as "bytes=0-1,4-5", which does not match at all.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    // A suffix range counts from the end and is cut to the file: "bytes=-500" of 200 bytes gives 0
    // to 199. An empty file has no last bytes, so the result is none.
    if (m.captured(1).isEmpty()) {
        const qint64 tail = std::min(m.captured(2).toLongLong(), size);
        if (tail <= 0)
            return std::nullopt;
        return std::pair{size - tail, size - 1};
    }
    const qint64 first = m.captured(1).toLongLong();
    // An open or too large end stops at the last byte: with size 100, both "bytes=90-" and
    // "bytes=90-200" give 90 to 99. "bytes=100-" starts past the end and gives none.
    const qint64 last = m.captured(2).isEmpty() ? size - 1 : std::min(m.captured(2).toLongLong(), size - 1);
    if (first >= size || last < first)
        return std::nullopt;
    return std::pair{first, last};
}

QString pathOf(const Json &file) { return QString::fromStdString(file.value("path", std::string())); }

Response serveFile(FakeServer &server, const Request &request)
{
    const QString hash = hashOf(request, QStringLiteral("/file/get_file/"));
    const Json *file = entry(server, kFileTable, hash);
    if (!file)
        return Response::text("not found", 404);
    const QString path = pathOf(*file);
    // Read from disk on each request, so a file changed in place is served with its current
    // length.
    const qint64 size = QFileInfo(path).size();
    // The quotes are part of the tag, and the comparisons below need them. The tag follows from
    // the hash alone, so new content stored under the same hash keeps it.
    const QByteArray etag = '"' + hash.toUtf8() + '"';
    Response r;
    r.contentType = QByteArray::fromStdString(file->value("mime", std::string("application/octet-stream")));
    r.extraHeaders.append({QByteArray("ETag"), etag});
    r.extraHeaders.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    if (const QByteArray disposition = dispositionOf(*file); !disposition.isEmpty())
        r.extraHeaders.append({QByteArray("Content-Disposition"), disposition});
    // Checked before the body and range are set up, so a match wins over a Range header and still
    // carries the headers added above.
    if (request.header("If-None-Match") == etag) {
        r.status = 304;
        return r;
    }
    r.bodyFile = path;
    r.bodyLength = size;
    const QByteArray range = request.header("Range");
    const QByteArray ifRange = request.header("If-Range");
    // When If-Range names another tag, the client's partial copy is outdated, so the range is
    // ignored and the whole file goes out.
    if (!range.isEmpty() && (ifRange.isEmpty() || ifRange == etag)) {
        const auto span = rangeOf(range, size);
        if (!span) {
            r.status = 416;
            r.bodyFile.clear();
            r.bodyLength = 0;
            r.extraHeaders.append({QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)});
            return r;
        }
        r.status = 206;
        r.bodyOffset = span->first;
        // Both ends are inclusive, hence the extra one: 90 to 99 is 10 bytes, announced as "bytes
        // 90-99/100".
        r.bodyLength = span->second - span->first + 1;
        r.extraHeaders.append({QByteArray("Content-Range"),
                               "bytes " + QByteArray::number(span->first) + '-' + QByteArray::number(span->second) + '/'
                                   + QByteArray::number(size)});
    }
    // The fault stays until setDownloadFault changes it, so a resumed download meets it again.
    // HEAD, 304 and 416 replies are left alone.
    if (const std::optional<DownloadFault> &fault = storeOf(server).fault; fault && request.method == "GET") {
        r.dropAfter = fault->dropAfter;
        r.stallAfter = fault->stallAfter;
    }
    return r;
}

Response serveInfo(FakeServer &server, const Request &request)
{
    const QString hash = hashOf(request, QStringLiteral("/file/get_file_info/"));
    // A prepared reply wins over the stored file and needs no file at all. Its body goes out
    // unparsed, so a test can send broken JSON.
    if (const Json *reply = entry(server, kInfoTable, hash)) {
        Response r = Response::text(QByteArray::fromStdString(reply->value("body", std::string())),
                                    reply->value("status", 200));
        r.contentType = "application/json";
        return r;
    }
    const Json *file = entry(server, kFileTable, hash);
    if (!file)
        return Response::json(Json{{"error", "not_found"}}, 404);
    return Response::json(Json{{"file_name", file->value("name", std::string())},
                               {"size", QFileInfo(pathOf(*file)).size()},
                               {"mime_type", file->value("mime", std::string())}});
}

void record(FakeServer &server, const QString &hash, const QString &path, const QString &name, const QByteArray &mime,
            DispositionForm disposition)
{
    // Indexed by the enum's numeric value, so the order must match DispositionForm, and the words
    // must match those dispositionOf compares with.
    static const char *const forms[] = {"none", "plain", "extended", "both"};
    Json &files = tableOf(server, kFileTable);
    // Replacing an entry deletes its former file, adopted ones included. The path check keeps a
    // file recorded again under its own path from being deleted.
    if (const auto old = files.find(hash.toStdString()); old != files.end() && pathOf(*old) != path)
        QFile::remove(pathOf(*old));
    files[hash.toStdString()] = Json{{"path", path.toStdString()},
                                     {"name", name.toStdString()},
                                     {"mime", mime.toStdString()},
                                     {"disposition", forms[int(disposition)]}};
}
} // namespace

QString storeFolder(FakeServer &server) { return storeOf(server).dir.path(); }

void putFile(FakeServer &server, const QString &hash, const StoredFile &file)
{
    // A fresh name lets the new content be written completely before record removes the old file,
    // and keeps the hash out of the file name.
    const QString path = storeFolder(server) + QStringLiteral("/stored-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.data) != file.data.size())
        qFatal("fake server: cannot write a stored file");
    record(server, hash, path, file.name, file.mimeType, file.disposition);
}

// The file is not copied: it is served from where it lies, and the store deletes it once its entry
// is removed or replaced by another path.
void adoptFile(FakeServer &server, const QString &hash, const QString &path, const QString &name)
{
    record(server, hash, path, name, "application/octet-stream", DispositionForm::plain);
}

void setFileInfoReply(FakeServer &server, const QString &hash, const QByteArray &body, int status)
{
    tableOf(server, kInfoTable)[hash.toStdString()] = Json{{"body", body.toStdString()}, {"status", status}};
}

void removeFile(FakeServer &server, const QString &hash)
{
    Json &files = tableOf(server, kFileTable);
    if (const auto it = files.find(hash.toStdString()); it != files.end()) {
        // The path comes from the entry, so the file has to go before the entry is erased.
        QFile::remove(pathOf(*it));
        files.erase(it);
    }
    tableOf(server, kInfoTable).erase(hash.toStdString());
}

QString storedFilePath(FakeServer &server, const QString &hash)
{
    const Json *file = entry(server, kFileTable, hash);
    return file ? pathOf(*file) : QString();
}

// Passing no value ends the fault for later requests.
void setDownloadFault(FakeServer &server, std::optional<DownloadFault> fault) { storeOf(server).fault = fault; }

} // namespace pm::fake

PM_FAKE_ENDPOINTS(files)
{
    using namespace pm::fake;
    // HEAD shares the GET handler, so both announce the same headers. The closing slash of the
    // prefix keeps /file/get_file_info/ requests out of this route.
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")})
        server.prefixRoute(method, QStringLiteral("/file/get_file/"), serveFile);
    server.prefixRoute("GET", QStringLiteral("/file/get_file_info/"), serveInfo);
}
