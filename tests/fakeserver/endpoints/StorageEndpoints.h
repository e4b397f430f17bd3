// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServer.h"

#include <QHash>
#include <QString>

#include <deque>
#include <map>
#include <string>

namespace pm::fake {

/// The files each account owns on the server, with their reference counts, behind
/// /file/get_storage_info, /file/delete_file and /file/dereference_file. The owner's list is the
/// one /file/get_user_files answers (UserFiles), so the page reads what these change.
struct OwnedFiles {
    /// Account uid -> its quota in bytes; none: unlimited (-1).
    QHash<qint64, qint64> quotas;
    /// Served instead of the next replies of a path, in order ("/file/delete_file" -> ...).
    std::map<std::string, std::deque<SecretReply>> script;
    /// Requests per path.
    std::map<std::string, int> calls;

    /// Records a file of the account (ref_count 1 unless given).
    static void own(FakeServer &server, qint64 uid, const QString &hash, const QString &name, qint64 size,
                    qint64 refCount = 1, qint64 uploadTime = 1'767'225'600);
    static OwnedFiles &of(FakeServer &server);
};

} // namespace pm::fake
