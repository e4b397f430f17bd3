// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerFiles.h"

#include "core/Json.h"
#include "core/Log.h"
#include "models/DateTimeFormat.h"
#include "models/FileAttachmentInfo.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/AppLocalizations.h"

#include <QUrl>

#include <cmath>

namespace pm {

namespace {
// Fetches the signed-in user's upload records and turns them into what a file picker shows. The
// reply is parsed into loosely typed maps, which stay unchanged so that a picked record can be
// handed on whole; display values are worked out per record when a row is built. Values of an
// unexpected type fall back to a default instead of failing the row. Icon and accent come from the
// file name's ending alone, while thumbnails depend on the MIME type and the record's thumbnail
// flag.
struct EndingGroup {
    QStringList endings;
    const char *value;
};

// Only the name is lower-cased, so the endings in the groups must be written in lower case. The
// first group that matches wins: "Photo.JPG" becomes "photo.jpg" and gives "image" with the icon
// groups.
QString byEnding(const QString &name, std::initializer_list<EndingGroup> groups, const char *fallback)
{
    const QString lower = name.toLower();
    for (const EndingGroup &group : groups) {
        for (const QString &ending : group.endings)
            if (lower.endsWith(ending))
                return QString::fromLatin1(group.value);
    }
    return QString::fromLatin1(fallback);
}
QString nameOf(const QVariantMap &record)
{
    const QVariant name = record.value(QStringLiteral("file_name"));
    return name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("Unknown");
}

qint64 sizeOf(const QVariantMap &record)
{
    bool ok = false;
    const double size = record.value(QStringLiteral("size")).toDouble(&ok);
    // The range is checked before the cast because converting a NaN or a double beyond qint64 is
    // undefined. The bound 9e18 lies just below the qint64 maximum of about 9.22e18; a value that
    // fails the check counts as 0 bytes.
    return ok && std::isfinite(size) && size >= 0 && size < 9e18 ? static_cast<qint64>(size) : 0;
}

std::optional<double> uploadTimeOf(const QVariantMap &record)
{
    const QVariant time = record.value(QStringLiteral("upload_time"));
    bool ok = false;
    const double seconds = time.toDouble(&ok);
    // A missing or non-numeric time gives no value rather than 0, which would read as a real
    // moment in 1970.
    if (!time.isValid() || !ok)
        return std::nullopt;
    return seconds;
}

/// The hash of an image file with a thumbnail; empty for other files.
QString thumbnailHashOf(const QVariantMap &record)
{
    const FileAttachmentInfo info = FileAttachmentInfo::fromJson(json::fromVariant(record));
    if (!info.effectiveMimeType().startsWith(QLatin1String("image/")) || !info.hasThumb)
        return {};
    return info.fileHash;
}

/// The plain thumbnail address of an image file; empty for other files.
QString thumbnailUrlOf(const QVariantMap &record, const QString &baseUrl)
{
    const QString hash = thumbnailHashOf(record);
    if (baseUrl.isEmpty() || hash.isEmpty())
        return {};
    // Encoding the hash keeps characters such as "/" or "?" from changing the path.
    return baseUrl + QStringLiteral("/file/get_thumbnail/") + QString::fromLatin1(QUrl::toPercentEncoding(hash));
}
} // namespace

QList<QVariantMap> parseUserFiles(const QString &reply)
{
    QString error;
    const std::optional<Json> value = json::parse(reply, &error);
    if (!value)
        throw std::runtime_error(error.toStdString());
    QList<QVariantMap> out;
    if (!value->is_array())
        return out;
    for (const Json &element : *value) {
        // A list element that is no object has no members to show: an empty record.
        out << (element.is_object() ? json::toVariant(element).toMap() : QVariantMap());
    }
    return out;
}

QCoro::Task<QList<QVariantMap>> loadMyServerFiles()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    // Without both credentials no request is sent, and the empty result looks to the caller like a
    // user without uploads.
    if (!uid || !password)
        co_return QList<QVariantMap>();
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/file/get_user_files"), Json::object(), uid, password);
    const std::optional<QString> reply = co_await std::move(posting);
    // No reply means the request failed; that is no empty list of files.
    if (!reply)
        throw ServerFilesUnavailable("the server did not answer");
    // A reply that can't be parsed is logged and ends as an empty list, whereas a missing reply
    // has already thrown above. The caller therefore shows a failure only for the latter.
    try {
        co_return parseUserFiles(*reply);
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("getUserFiles parse failed"), QString::fromUtf8(e.what()));
    }
    co_return QList<QVariantMap>();
}

QString fileIconForName(const QString &name)
{
    return byEnding(name,
                    {{{".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"}, "image"},
                     {{".mp4", ".mov", ".avi", ".mkv"}, "movie"},
                     {{".mp3", ".wav", ".ogg", ".flac"}, "audiotrack"},
                     {{".pdf"}, "pictureAsPdf"},
                     {{".zip", ".rar", ".7z", ".tar", ".gz"}, "archive"},
                     {{".doc", ".docx"}, "description"},
                     {{".xls", ".xlsx"}, "tableChart"},
                     {{".ppt", ".pptx"}, "slideshow"}},
                    "insertDriveFile");
}

// These groups are narrower than the icon groups: ".bmp", ".mkv", ".flac", ".tar" and ".gz" have
// an icon of their own but get the muted accent, as do the office formats.
QString fileAccentForName(const QString &name)
{
    return byEnding(name,
                    {{{".png", ".jpg", ".jpeg", ".gif", ".webp"}, "tertiary"},
                     {{".mp4", ".mov", ".avi"}, "error"},
                     {{".mp3", ".wav", ".ogg"}, "secondary"},
                     {{".pdf"}, "error"},
                     {{".zip", ".rar", ".7z"}, "primary"}},
                    "muted");
}

QVariantMap serverFileRow(const QVariantMap &record, const QString &baseUrl)
{
    const QString name = nameOf(record);
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("subtitle"),
         formatBytes(sizeOf(record)) + QStringLiteral("  •  ") + formatEpochSeconds(uploadTimeOf(record))},
        {QStringLiteral("icon"), fileIconForName(name)},
        {QStringLiteral("accent"), fileAccentForName(name)},
        {QStringLiteral("thumbnailUrl"), thumbnailUrlOf(record, baseUrl)},
        {QStringLiteral("thumbnailHash"), thumbnailHashOf(record)},
    };
}

QList<QVariantMap> filterServerFiles(const QList<QVariantMap> &records, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return records;
    QList<QVariantMap> out;
    for (const QVariantMap &record : records) {
        const QVariant name = record.value(QStringLiteral("file_name"));
        // A record without a string name is listed as "Unknown" while the query is blank, but no
        // search finds it, not even one for that word.
        if (name.typeId() == QMetaType::QString && name.toString().toLower().contains(q))
            out << record;
    }
    return out;
}

} // namespace pm
