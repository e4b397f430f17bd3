// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace pm {

/// What a toast or a system notification shows for one notification.
struct NotificationContent {
    QString id; // identifies the toast and the system notification
    QString title;
    QString body;
    std::optional<QString> subtitle;
    std::optional<QString> avatarUrl;
    QString route;                    // the app route a tap opens
    QString kind;                     // "message.group", "friend.request", ...
    std::optional<QString> threadKey; // groups the notifications of one conversation
    std::optional<QString> roomId;    // the room a reply goes to

    [[nodiscard]] NotificationContent withAvatarUrl(std::optional<QString> url) const
    {
        NotificationContent copy = *this;
        copy.avatarUrl = std::move(url);
        return copy;
    }

    bool operator==(const NotificationContent &) const = default;
};

} // namespace pm
