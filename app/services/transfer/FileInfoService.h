// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "models/FileAttachmentInfo.h"
#include "services/api/PmHttpClient.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pm {

/// fetchText got an answer outside 200..299.
class TextFetchFailure : public HttpFailure {
public:
    TextFetchFailure(int status, QString uri);
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &uri() const { return m_uri; }

private:
    int m_status;
    QString m_uri;
};

/// What the server knows of one stored file, named by its hash: its information record (from
/// the information endpoint, else from the file's own headers) kept in memory, its thumbnail
/// URL and the content of a text file. Runs over PmApiClient's plain requests.
class FileInfoService : public QObject, public Service<FileInfoService> {
    Q_OBJECT
    friend class Service<FileInfoService>;
    FileInfoService() = default;

public:
    /// Either map is emptied when it holds this many entries as one is added.
    static constexpr qsizetype kMaxEntries = 512;
    /// A record without blurhash is asked for again only after this long.
    static constexpr qint64 kBlurhashRetryUs = 300'000'000;
    static constexpr qint64 kTimeoutMs = 10'000;

    /// The record of a file: from memory, else from the server. Never throws; none for an empty
    /// hash or when neither lookup gives one.
    QCoro::Task<std::optional<FileAttachmentInfo>> fileInfoFor(QString hash);
    /// The information endpoint alone; failures are logged and give none.
    QCoro::Task<std::optional<FileAttachmentInfo>> getFileInfo(QString hash);
    /// The file's HEAD headers alone; failures are logged and give none.
    QCoro::Task<std::optional<FileAttachmentInfo>> getFileMetadata(QString hash);
    QCoro::Task<QString> thumbnailUrl(QString hash);
    /// The body of a GET as UTF-8. Throws TextFetchFailure for a status outside 200..299 and
    /// passes network failures on.
    QCoro::Task<QString> fetchText(QString url);

    /// An information reply body read for hash; none unless it is a non-empty JSON object.
    [[nodiscard]] static std::optional<FileAttachmentInfo> parseFileInfoReply(const QByteArray &body,
                                                                              const QString &hash);
    /// The file name a content-disposition header gives (the UTF-8'' form first), unsanitised.
    [[nodiscard]] static std::optional<QString> contentDispositionName(const QByteArray &header);
    /// The record HEAD headers describe; the name falls back to the hash.
    [[nodiscard]] static FileAttachmentInfo infoFromHeaders(const HttpResponse &response, const QString &hash);

    /// Forgets every record and back-off (a server switch).
    void clear();
    [[nodiscard]] qsizetype cachedCount() const { return m_cache.size(); }

private:
    QHash<QString, FileAttachmentInfo> m_cache;
    QHash<QString, qint64> m_backoff; // hash -> when a record without blurhash came
};

} // namespace pm
