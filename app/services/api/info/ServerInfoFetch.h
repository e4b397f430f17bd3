// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServerInfo.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pm::api {

/// GET /info of the server at baseUrl: parsed, kept as the client's serverInfo, and its switches
/// handed to FeatureFlags. Every call goes to the network; nullopt (logged) on any failure,
/// and the client's last serverInfo remains.
QCoro::Task<std::optional<ServerInfo>> fetchServerInfo(QString baseUrl);

} // namespace pm::api
