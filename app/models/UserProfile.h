// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace pm {

/// A user's public profile as the server describes it.
struct UserProfile {
    QString uid;
    QString username;
    QString email;
    QString stat; // the account's role text
    QString createTime;
    std::optional<QString> personalSign;
    std::optional<QString> introduction;
    bool publicEmail = true;
    bool showReadStatus = true;
    bool showOnlineStatus = true;
    std::optional<QString> avatar; // URL without version
    qint64 avatarVersion = 0;

    /// The avatar URL and version come from the caller, never from the map. nullopt when
    /// "username", "stat" or another typed member has the wrong type.
    [[nodiscard]] static std::optional<UserProfile>
    fromJson(const Json &json, const std::optional<QString> &avatarUrl = std::nullopt, qint64 avatarVersion = 0);
    [[nodiscard]] Json toJson() const;

    /// The avatar with its version as one more query item ("?v=3"); none without an avatar.
    [[nodiscard]] std::optional<QString> avatarUrl() const;
    /// stat trimmed and lower-cased; "user" when empty.
    [[nodiscard]] QString effectiveRole() const;
    /// "admin" and "root" hold administrator rights.
    [[nodiscard]] bool isAdminRole() const;

    bool operator==(const UserProfile &) const = default;
};

} // namespace pm
