// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace pm {

/// The user's own uploads could not be had from the server.
class ServerFilesUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A /file/get_user_files reply: each element of a JSON list as a map; a reply that is no list
/// gives an empty list. Throws std::runtime_error for a text that is not JSON.
[[nodiscard]] QList<QVariantMap> parseUserFiles(const QString &reply);

/// The signed-in user's uploads, in the server's order; empty without the credentials. Throws
/// ServerFilesUnavailable when the server gave no reply (the request failed on the way).
QCoro::Task<QList<QVariantMap>> loadMyServerFiles();

/// The icon name of a file by its ending (the MaterialIcons property).
[[nodiscard]] QString fileIconForName(const QString &name);
/// The accent of a file by its ending: "tertiary", "error", "secondary", "primary" or "muted".
[[nodiscard]] QString fileAccentForName(const QString &name);

/// What a row of the picker shows of a record: "name" ("Unknown" without one), "subtitle" (size
/// and upload time), "icon", "accent", "thumbnailUrl" (images with a thumbnail, below baseUrl)
/// and "thumbnailHash" (the hash of such an image, empty otherwise).
[[nodiscard]] QVariantMap serverFileRow(const QVariantMap &record, const QString &baseUrl);

/// The records whose "file_name" contains the trimmed, lower-cased query, in order; all for an
/// empty query.
[[nodiscard]] QList<QVariantMap> filterServerFiles(const QList<QVariantMap> &records, const QString &query);

} // namespace pm
