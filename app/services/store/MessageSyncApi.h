// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageSyncRequest.h"
#include "core/JsonFwd.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace pm::api {

/// The body of a /message/sync request, members in the order the server reads them.
[[nodiscard]] Json syncRequestBody(const SyncRequest &request);
/// Reads a reply text; throws SyncFailure for a rejection and std::exception for a malformed member.
[[nodiscard]] SyncReply readSyncReply(const QString &text, const SyncRequest &request);

/// POST /message/sync, signed with the request's uid and password. The API client seals it for
/// the server it is set to (the session's). Throws SyncFailure when there is no reply or the
/// server rejects the request, and the read error for a malformed reply.
QCoro::Task<SyncReply> syncMessages(SyncRequest request);

} // namespace pm::api
