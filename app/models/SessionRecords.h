// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm {

/// A device the server knows the account by.
struct DeviceEntry {
    QString deviceId;
    QString deviceName;
    QString label; // the user's own name for it
    qint64 platform = 0;
    qint64 lastSeen = 0; // seconds since the epoch

    /// The label, else the device name, else the id.
    [[nodiscard]] QString displayName() const;
    bool operator==(const DeviceEntry &) const = default;
};

/// One sign-in session (token) of the account.
struct SessionEntry {
    QString sessionId;
    qint64 issuedAt = 0; // seconds
    qint64 lastSeen = 0; // seconds
    QString ip;
    QString userAgent;
    bool isCurrent = false;
    QString deviceId;
    QString deviceName;
    QString label;
    qint64 platform = 0;

    /// The label, else the device name, else the trimmed user agent (60 characters and "…" at
    /// most), else an empty text for the caller's "Unknown device".
    [[nodiscard]] QString displayName() const;
    bool operator==(const SessionEntry &) const = default;
};

struct DeviceList {
    QList<DeviceEntry> devices;
    /// nullopt when a member has the wrong type or a list element is not an object.
    [[nodiscard]] static std::optional<DeviceList> fromJson(const Json &object);
};

struct SessionList {
    QList<SessionEntry> sessions;
    qint64 maxPerUser = 0;
    /// "sessions", or "tokens" when that is missing or null; nullopt on any mistyped member.
    [[nodiscard]] static std::optional<SessionList> fromJson(const Json &object);
};

} // namespace pm
