// SPDX-License-Identifier: GPL-3.0-or-later
// /file/upload_file, /file/instant_upload and /file/chunked_upload: the file is put together on
// the server's disk chunk by chunk and kept only when it hashes to what the client expected.
#include "UploadEndpoints.h"

#include "FileEndpoints.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace pm::fake {

namespace {

// Takes in files whole, by a hash the server already knows, or in chunks. A chunked upload lives
// as an Assembly in the server's UploadState, keyed by the file id that the first reply hands out,
// with each part in a file of its own. Once the last missing part arrives, join puts them together
// and the result is stored only if its hash fits. The FileUploads in the same state gives tests
// their switches and counters. Each handler authenticates the caller before it reads anything
// else.
struct Assembly {
    QString fileName;
    qint64 total = 0;
    QMap<int, QString> parts; // chunk index -> the file holding it
};

struct UploadState {
    FileUploads uploads;
    QHash<QString, Assembly> assemblies; // by file id
};

// One state per server, made on first use and dropped when the server is destroyed. The shared
// pointers keep references to a state valid when the hash grows.
UploadState &stateOf(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<UploadState>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<UploadState>());
        const FakeServer *key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

std::optional<QString> text(const Json &inner, const char *name)
{
    const auto it = inner.find(name);
    if (it == inner.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> integer(const Json &inner, const char *name)
{
    const auto it = inner.find(name);
    if (it == inner.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<QByteArray> base64(const Json &inner, const char *name)
{
    const std::optional<QString> t = text(inner, name);
    if (!t)
        return std::nullopt;
    // With this option a stray character makes decoding fail; without it, it would be skipped and
    // damaged data accepted.
    auto decoded = QByteArray::fromBase64Encoding(t->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

SecretReply refuse(const char *code) { return SecretReply::json(Json{{"success", false}, {"error", code}}); }

QString newPath(FakeServer &server, const QString &prefix)
{
    // A fresh UUID in each name keeps parts and joined files of different uploads from overwriting
    // each other.
    return storeFolder(server) + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The parts in order into one file, hashed on the way; the path and hash, or none.
std::optional<std::pair<QString, QString>> join(FakeServer &server, const Assembly &assembly)
{
    const QString path = newPath(server, QStringLiteral("upload-"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    // QMap iterates by rising key, so the parts are joined by chunk index in whatever order they
    // arrived. The caller must make sure none is missing, as a gap would not be noticed here.
    for (const QString &part : assembly.parts) {
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = in.readAll();
        sha.addData(bytes);
        out.write(bytes);
    }
    // The output file is closed when out goes out of scope, so its data is written before the
    // caller moves or removes it.
    return std::pair{path, QString::fromLatin1(sha.result().toHex())};
}

SecretReply uploadWhole(const SecretCall &call)
{
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;
    const std::optional<QString> name = text(call.inner, "filename");
    const std::optional<QByteArray> data = base64(call.inner, "file_b64");
    if (!name || !data)
        return refuse("bad_request");
    // The file is stored under the hash of the bytes received, so the client learns its hash from
    // the reply.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(*data, QCryptographicHash::Sha256).toHex());
    putFile(call.server, hash, {.data = *data, .name = *name});
    stateOf(call.server).uploads.completed.append(hash);
    return SecretReply::json(Json{{"success", true}, {"hash", hash.toStdString()}});
}

SecretReply uploadInstant(const SecretCall &call)
{
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;
    const std::optional<QString> hash = text(call.inner, "file_hash");
    if (!hash || !text(call.inner, "filename"))
        return refuse("bad_request");
    // Both must hold: the test's switch allows instant uploads and the store has a file with this
    // hash.
    const bool known = stateOf(call.server).uploads.instantKnownFiles && !storedFilePath(call.server, *hash).isEmpty();
    // An unknown file is no error: success with instant false tells the client that the content
    // has to be uploaded.
    if (!known)
        return SecretReply::json(Json{{"success", true}, {"instant", false}});
    return SecretReply::json(Json{{"success", true}, {"instant", true}, {"file_hash", hash->toStdString()}});
}

SecretReply uploadChunk(const SecretCall &call)
{
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;
    UploadState &state = stateOf(call.server);
    const std::optional<QString> name = text(call.inner, "filename");
    const std::optional<qint64> index = integer(call.inner, "chunk_index");
    const std::optional<qint64> total = integer(call.inner, "chunk_total");
    const std::optional<QString> expected = text(call.inner, "expected_hash");
    const std::optional<QByteArray> data = base64(call.inner, "chunk_data");
    // Presence is tested first, as the later conditions dereference the values. With a total of 3,
    // the indexes 0, 1 and 2 are valid.
    if (!name || !index || !total || !expected || !data || *total < 1 || *index < 0 || *index >= *total)
        return refuse("bad_request");
    // A count of 2 refuses the next two sends of this chunk index, in any upload to this server,
    // and lets the third through. Nothing is stored for a refused chunk.
    if (int &refusals = state.uploads.refuseChunk[int(*index)]; refusals > 0) {
        --refusals;
        return refuse("chunk_refused");
    }
    // Every chunk but the last is whole.
    if ((*index < *total - 1 && data->size() != FileUploads::kChunkBytes) || data->size() > FileUploads::kChunkBytes
        || data->isEmpty())
        return refuse("bad_chunk_size");
    QString id = text(call.inner, "file_id").value_or(QString());
    // A file_id that is sent but empty or not a string is refused, so that it does not silently
    // start a new upload.
    if (call.inner.contains("file_id") && id.isEmpty())
        return refuse("bad_file_id");
    // A chunk without a file_id starts an upload, whatever its index. Later chunks must carry the
    // id from the reply, or each would start another.
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.assemblies[id] = Assembly{*name, *total, {}};
    }
    const auto it = state.assemblies.find(id);
    // The total is fixed by the first chunk; a later chunk with another total is refused like an
    // unknown id.
    if (it == state.assemblies.end() || it->total != *total)
        return refuse("unknown_file_id");
    const QString part = newPath(call.server, QStringLiteral("part-"));
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly) || out.write(*data) != data->size())
        return refuse("server_disk");
    // Closed now so that the data is on disk before join reads the part, which may happen in this
    // same request.
    out.close();
    // A chunk sent again replaces the earlier one, whose file is removed first as nothing would
    // refer to it any more.
    if (it->parts.contains(int(*index)))
        QFile::remove(it->parts.value(int(*index)));
    it->parts[int(*index)] = part;
    ++state.uploads.accepted[id][int(*index)];
    Json reply{{"success", true}, {"file_id", id.toStdString()}};
    // The keys are distinct and within 0 to total - 1, so as many parts as the total means that
    // none is missing. Of 3 chunks, receiving 0, 2 and 2 again leaves the size at 2.
    if (it->parts.size() == *total) {
        const auto joined = join(call.server, *it);
        // The parts and the assembly go whether or not the join worked. After a failure or a wrong
        // hash the id is unknown, and the client has to start over without one.
        for (const QString &p : std::as_const(it->parts))
            QFile::remove(p);
        state.assemblies.erase(it);
        if (!joined)
            return refuse("server_disk");
        // Only the completing request's expected_hash is compared, as exact text against
        // lower-case hex.
        if (joined->second != *expected) {
            ++state.uploads.hashMismatches;
            QFile::remove(joined->first);
            return refuse("hash_mismatch");
        }
        // The file reaches the store only after the hash has matched, under the name sent with the
        // completing chunk.
        adoptFile(call.server, joined->second, joined->first, *name);
        state.uploads.completed.append(joined->second);
        reply["file_hash"] = joined->second.toStdString();
    }
    return SecretReply::json(reply);
}

} // namespace

// Hands out the same object the handlers use, so a refusal set by a test applies to the next
// chunk.
FileUploads &FileUploads::of(FakeServer &server) { return stateOf(server).uploads; }

} // namespace pm::fake

PM_FAKE_ENDPOINTS(uploads)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/file/upload_file"), uploadWhole);
    server.secretRoute(QStringLiteral("/file/instant_upload"), uploadInstant);
    server.secretRoute(QStringLiteral("/file/chunked_upload"), uploadChunk);
}
