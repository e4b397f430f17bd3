// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The server's storage API for the signed-in user's own files: encrypted POSTs signed with the
// session's uid and password.
namespace pm::api {

/// The /file/get_storage_info reply as a JSON object; none without a session, a reply or an object.
QCoro::Task<std::optional<Json>> getStorageInfo();
/// The /file/get_user_files reply as a JSON array: none when no reply came; an empty array for a
/// reply that is no list or no JSON (logged).
QCoro::Task<std::optional<Json>> getUserFiles();
/// True when the reply ends in "True".
QCoro::Task<bool> deleteFile(QString hash);
QCoro::Task<bool> dereferenceFile(QString hash);

/// A get_user_files reply text as an array; "getUserFiles parse failed" and an empty array when
/// it is no JSON, an empty array for JSON that is no list.
[[nodiscard]] Json readUserFiles(const QString &reply);

} // namespace pm::api
