// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/PmHttpClient.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace pm {

/// The pattern "/(file/get_file|sticker/get)/" anywhere in url: content named by its hash,
/// never refetched once cached.
[[nodiscard]] bool isCacheableUrl(const QString &url);

/// One download for the file cache, with the time its copy stays fresh.
struct ImageCacheResponse {
    int status = 0;
    QString file; // where a 200 body was written; empty for any other status
    qint64 contentLength = 0;
    QByteArray etag;
    QString fileExtension; // without the dot; empty when unknown
    qint64 validUntilMs = 0;
};

/// When a reply's own cache headers say it goes stale (max-age, else Expires); receivedMs when
/// they say nothing or forbid keeping it.
[[nodiscard]] qint64 replyValidUntilMs(const HttpResponse &reply, qint64 receivedMs);

/// The file cache's download service: a GET through an HTTP client made by the process-wide
/// factory, fresh for at least 365 days for server file URLs and 30 minutes for the rest. The
/// body streams into folder/baseName (plus the extension it shows), written whole or not at all.
class ImageCacheFileService {
public:
    static constexpr qint64 kServerFileValidityMs = 365LL * 24 * 3600 * 1000;
    static constexpr qint64 kOtherValidityMs = 30LL * 60 * 1000;

    static QCoro::Task<ImageCacheResponse> get(QString url, QString folder, QString baseName, HttpHeaders headers = {});
};

} // namespace pm
