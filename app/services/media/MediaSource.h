// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace pm::media {

/// A server file name or hash that may be put after "/file/get_file/": letters, digits, ".", "_"
/// and "-", beginning with a letter or digit (so never a path of its own).
[[nodiscard]] bool isServerFileName(const QString &name);

/// Where a message's media can be read: an http(s) address as it stands; a local file only for a
/// message made on this device (madeHere) and only when it is a regular file; else the server file
/// address of fileHash, or of path when it is a bare file name. Empty: nothing playable.
QCoro::Task<QString> resolveMediaUrl(QString path, std::optional<QString> fileHash, bool madeHere);

struct PlayableAddress {
    enum class Kind {
        ready,     // address may be handed to the player
        needsTap,  // a remote address outside the media rule: it loads when the user asks
        unplayable // nothing that may be played
    };
    Kind kind = Kind::unplayable;
    QString address;
};

/// What the player may open for a resolved address: a checked local file as it stands, an address
/// the media rule allows through the media proxy (or itself, with the proxy off), any other http(s)
/// address only when the user asked for it (tapped).
QCoro::Task<PlayableAddress> playableAddress(QString resolved, bool tapped);

} // namespace pm::media
