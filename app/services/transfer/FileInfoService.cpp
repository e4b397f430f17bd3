// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileInfoService.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

#include <QRegularExpression>
#include <QUrl>

namespace pm {

namespace {

// Looks up what the server knows of a stored file and remembers it in memory by hash. fileInfoFor
// tries m_cache first, then getFileInfo, and getFileMetadata only when that gives nothing; their
// replies become records through parseFileInfoReply and infoFromHeaders. Whether a record has a
// blurhash decides if it is final or is asked for again once its entry in m_backoff has aged. The
// two lookups turn exceptions into a log line and no result, while thumbnailUrl and fetchText let
// them reach the caller.
QString encodedHash(const QString &hash) { return QString::fromLatin1(QUrl::toPercentEncoding(hash)); }

// Wider than the 2xx range: 304 passes as an answer, 404 and 500 do not.
bool isAnswer(int status) { return status >= 200 && status <= 399; }

bool hasBlurhash(const FileAttachmentInfo &info) { return info.blurhash && !info.blurhash->isEmpty(); }

// Replacing a key that is already there never empties the map, even a full one. With 512 entries,
// a new key leaves a map of one. The two maps fill separately, so a record can outlive its
// back-off; it is then simply asked for again.
template <typename Value>
void putBounded(QHash<QString, Value> &map, const QString &key, Value value)
{
    // Bounded by emptying, not by evicting: the maps only save requests.
    if (!map.contains(key) && map.size() >= FileInfoService::kMaxEntries)
        map.clear();
    map.insert(key, std::move(value));
}

QString describe(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

TextFetchFailure::TextFetchFailure(int status, QString uri)
    : HttpFailure("Unable to load text file (" + std::to_string(status) + ")"), m_status(status), m_uri(std::move(uri))
{}

std::optional<FileAttachmentInfo> FileInfoService::parseFileInfoReply(const QByteArray &body, const QString &hash)
{
    // Going through QString replaces invalid bytes, so the parser gets well-formed UTF-8 whatever
    // was sent. The temporary behind the view lives until the end of this statement.
    const std::optional<Json> parsed = json::parse(QByteArrayView(QString::fromUtf8(body).toUtf8()));
    if (!parsed || !parsed->is_object() || parsed->empty())
        return std::nullopt;
    Json copy = *parsed;
    // The hash asked for overrides any in the reply, so a record agrees with the key it is cached
    // under.
    copy["hash"] = hash.toStdString();
    return FileAttachmentInfo::fromJson(copy);
}

std::optional<QString> FileInfoService::contentDispositionName(const QByteArray &header)
{
    const QString text = QString::fromUtf8(header);
    // The value runs to the next semicolon and is still percent-encoded:
    // filename*=UTF-8''a%20b.txt ends up as "a b.txt".
    static const QRegularExpression extended(QStringLiteral("filename\\*=UTF-8''([^;]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("filename=\"?([^\";]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = extended.match(text); m.hasMatch())
        return QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    // Only the first "filename=" counts, as a reader that stops there would see it.
    const qsizetype at = text.indexOf(QLatin1String("filename="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    // Anchored at the first occurrence, so the pattern cannot slide on to a later one:
    // filename=""; filename=x gives none, not "x".
    const QRegularExpressionMatch m = plain.match(text, at, QRegularExpression::NormalMatch,
                                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

FileAttachmentInfo FileInfoService::infoFromHeaders(const HttpResponse &response, const QString &hash)
{
    FileAttachmentInfo info;
    info.fileHash = hash;
    info.fileName = contentDispositionName(response.header("content-disposition")).value_or(hash);
    bool ok = false;
    const QByteArray length = response.header("content-length").trimmed();
    const qint64 size = length.toLongLong(&ok);
    // A missing or non-numeric length leaves fileSize as the record was constructed.
    if (ok && !length.isEmpty())
        info.fileSize = size;
    const QByteArray type = response.header("content-type");
    if (!type.isNull()) {
        const qsizetype semicolon = type.indexOf(';');
        // Parameters are dropped: "text/plain; charset=utf-8" gives "text/plain".
        info.mimeType = QString::fromUtf8(semicolon < 0 ? type : type.left(semicolon)).trimmed();
    }
    return info;
}

QCoro::Task<std::optional<FileAttachmentInfo>> FileInfoService::fileInfoFor(QString hash)
{
    if (hash.isEmpty())
        co_return std::nullopt;
    const auto cached = m_cache.constFind(hash);
    if (cached != m_cache.constEnd()) {
        const auto since = m_backoff.constFind(hash);
        // Only a missing blurhash is worth asking again for, and not before the back-off ends.
        if (hasBlurhash(*cached) || (since != m_backoff.constEnd() && nowUs() - *since < kBlurhashRetryUs)) {
            std::optional<FileAttachmentInfo> hit = *cached;
            co_return hit;
        }
    }
    std::optional<FileAttachmentInfo> info = co_await getFileInfo(hash);
    if (!info)
        info = co_await getFileMetadata(hash);
    if (!info) {
        // Looked up afresh, because the map may have changed while the requests were awaited and
        // the earlier iterator can no longer be used. No back-off is stamped on this path, so one
        // that has run out stays so and the next call asks the server again.
        const auto stale = m_cache.constFind(hash);
        // What was learnt before beats nothing while the server cannot tell.
        if (stale != m_cache.constEnd())
            info = *stale;
        co_return info;
    }
    putBounded(m_cache, hash, *info);
    // infoFromHeaders sets no blurhash, so a record from headers alone is used for five minutes
    // before both lookups run again.
    if (hasBlurhash(*info))
        m_backoff.remove(hash);
    else
        putBounded(m_backoff, hash, nowUs());
    co_return info;
}

QCoro::Task<std::optional<FileAttachmentInfo>> FileInfoService::getFileInfo(QString hash)
{
    PmApiClient &api = PmApiClient::instance();
    try {
        const QString base = co_await api.baseUrl();
        const QString url = base + QStringLiteral("/file/get_file_info/") + encodedHash(hash);
        const HttpResponse response = co_await api.get(url, std::nullopt, kTimeoutMs);
        if (!isAnswer(response.status))
            co_return std::nullopt;
        co_return parseFileInfoReply(response.body, hash);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("getFileInfo ") + hash + QStringLiteral(" failed"), describe(e));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<FileAttachmentInfo>> FileInfoService::getFileMetadata(QString hash)
{
    PmApiClient &api = PmApiClient::instance();
    try {
        const QString url = co_await api.fileUrl(encodedHash(hash));
        // The API client's connections carry the client's User-Agent.
        const HttpResponse response = co_await api.httpClient().send(QByteArray("HEAD"), QUrl(url, QUrl::StrictMode),
                                                                     {}, {}, kTimeoutMs);
        if (!isAnswer(response.status))
            co_return std::nullopt;
        co_return infoFromHeaders(response, hash);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("getFileMetadata ") + hash + QStringLiteral(" failed"), describe(e));
    }
    co_return std::nullopt;
}

QCoro::Task<QString> FileInfoService::thumbnailUrl(QString hash)
{
    const QString base = co_await PmApiClient::instance().baseUrl();
    co_return base + QStringLiteral("/file/get_thumbnail/") + encodedHash(hash);
}

QCoro::Task<QString> FileInfoService::fetchText(QString url)
{
    const HttpResponse response = co_await PmApiClient::instance().get(url);
    // Stricter than isAnswer: a 304 has no text to show and throws here.
    if (response.status < 200 || response.status > 299)
        throw TextFetchFailure(response.status, url);
    co_return QString::fromUtf8(response.body);
}

void FileInfoService::clear()
{
    m_cache.clear();
    m_backoff.clear();
}

} // namespace pm
